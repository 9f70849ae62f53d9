// Kestrova: a chess engine for the xboard/WinBoard protocol.
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "driver/command_loop.h"

int main() {
    // xboard interrupts engines that have not asked it not to; the engine
    // hears its commands as lines, so the signal has nothing to do here.
    std::signal(SIGINT, SIG_IGN);
    kestrova::CommandLoop loop(std::cin, std::cout);
    loop.run();
    // After an analysis the input has a reader of its own, which may still be
    // waiting for the console: the program ends without waiting for it.
    std::exit(0);
}
