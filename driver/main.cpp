// Kestrova: a chess engine for xboard/WinBoard and for UCI controllers.
#include "driver/program.h"

int main(int argc, char** argv) { return kestrova::runProgram(argc, argv); }
