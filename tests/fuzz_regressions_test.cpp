// Fuzz findings are kept here as tests that replay the input through the
// same code the targets run (fuzz/replay.h): replayCommands for the command
// loop, replayPosition for position setup, each expected to report nothing.
// The rewriting that keeps the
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
        // A CR alone ends a line for the engine, and so for the harness.
        {"new\rsd 9\r\nst 30\rtime 6000", "new\rsd 0\r\nst 00\rtime 0000"},
    };
    for (const Case& c : cases) EXPECT_EQ(quickSearchScript(c.input), c.script) << c.input;
}

// After a first line "uci" every line with the word "go" ends with a depth
// of 2 and has its numbers shrunk; the xboard rules no longer apply.
TEST(FuzzHarness, UnderUciEveryGoIsBoundedByADepth) {
    EXPECT_EQ(
        quickSearchScript(" uci\r\ngo wtime 5000 infinite\nsd 9\nfoo go\ngopher go\rgo\nposition startpos"),
        " uci\r\ngo wtime 0 infinite depth 2\nsd 9\nfoo go depth 2\ngopher go depth 2\rgo depth 2\nposition startpos");
    EXPECT_EQ(quickSearchScript("uci\ngo\tdepth 41\nalgo gone"), "uci\ngo\tdepth 1 depth 2\nalgo gone");
}

// A UCI session replayed through the harness, the lines heard during its
// searches included, leaves a sound board.
TEST(FuzzHarness, AUciSessionReplaysCleanly) {
    EXPECT_EQ(replayCommands("uci\nposition startpos moves e2e4 e7e5\ngo infinite\nisready\nstop\n"
                             "position fen 8/P6k/8/8/8/8/6pK/8 w - - 0 1 moves a7a8q\ngo ponder\nponderhit\n"
                             "go movetime 100000\nposition fen 8/8/8\ngo nodes 99999999\n"),
              "");
}

// The position target found a text whose en-passant square stood on a row no
// double step reaches, and the position key looked beside it off the board.
TEST(FuzzFindings, AnEnPassantSquareOnAnyRowIsReadSafely) {
    for (const std::string_view text :
         {"7krnbqkbnr/=pp0p1pp/8/3pP/5Q2/6K1/8/8/8/8/8 b8/8/8/8p2/1//", "4k3/8/8/8/8/8/8/4K3 w - a1 0 1",
          "4k3/8/8/8/8/8/8/4K3 b - h8 0 1", "4k3/8/8/8/8/8/8/4K3 w - a8 0 1"})
        EXPECT_EQ(replayPosition(text), "") << text;
}

}  // namespace
}  // namespace kestrova::fuzz
