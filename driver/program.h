// The program as the shell starts it: its arguments (the bench, help and
// version), or else one of the two protocols on standard input and output,
// chosen by the first command.
#pragma once

namespace kestrova {

// Returns the exit status; after a run of either protocol it ends the process
// itself.
int runProgram(int argc, char** argv);

}  // namespace kestrova
