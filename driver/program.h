// The program as the shell starts it: its arguments (the bench, help and
// version), or else one of the two protocols on standard input and output,
// chosen by the first command.
#pragma once

#include <iosfwd>
#include <optional>

#include "search/strength.h"

namespace kestrova {

// What the command line sets before a protocol starts: the strength, and a
// transposition table's size when one is asked for.
struct StartOptions {
    StrengthLevel level;
    std::optional<int> hashMb;
};

// "--elo N", "--seed N" and "--hash MB" (argv[1] on), saying on `err` what
// it takes otherwise than written and why it refuses what it refuses.
std::optional<StartOptions> readStartArguments(int argc, const char* const* argv, std::ostream& err);

// Returns the exit status; after a run of either protocol it ends the process
// itself.
int runProgram(int argc, char** argv);

}  // namespace kestrova
