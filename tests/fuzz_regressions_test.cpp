// Fuzz findings are kept here as tests that replay the input through the
// same code the targets run (fuzz/replay.h): replayCommands for the command
// loop, replayPosition for position setup, each expected to report nothing.
// Long runs of both targets have found none yet. The rewriting that keeps the
// command-loop target's searches short is tested here too: if it let a long
// search through, the target would report hangs that are not faults.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "fuzz/replay.h"

namespace kestrova::fuzz {
namespace {

// Clock lines lose their numbers (all but a level line's moves per period),
// depth lines keep one digit of at most 2 per number; every other line, and
// the line ends, stay as they were.
TEST(FuzzHarness, DefusesOnlyLinesThatCouldLengthenASearch) {
    struct Case {
        std::string_view input;
        std::string_view script;
    };
    const Case cases[] = {
        {"sd 9\nsd 12\nsd -5\nsd +2\nsd x7y", "sd 0\nsd 2\nsd -2\nsd +2\nsd x1y"},
        {"st 30\nstop 5\ntime 6000\n", "st 00\nstop 0\ntime 0000\n"},
        {"level 40 5 0\nlevel 0 2:30 12\nlevel9 40 5 1", "level 40 0 0\nlevel 0 0:00 00\nlevel9 00 0 0"},
        {"new\ne2e4\n otim 99\nsetboard 8/8/8 w - - 0 1\n\n", "new\ne2e4\n otim 99\nsetboard 8/8/8 w - - 0 1\n\n"},
        {" sd 99\nxsd 9\nlevels 5 5 5", " sd 99\nxsd 9\nlevels 5 0 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(quickSearchScript(c.input), c.script) << c.input;
}

}  // namespace
}  // namespace kestrova::fuzz
