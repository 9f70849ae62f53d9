// Kestrova: a chess engine for the xboard/WinBoard protocol.
#include <csignal>
#include <iostream>

#include "driver/command_loop.h"

int main() {
    // xboard interrupts engines that have not asked it not to; the engine reads
    // no input while it thinks, so the signal has nothing to do here.
    std::signal(SIGINT, SIG_IGN);
    kestrova::CommandLoop(std::cin, std::cout).run();
    return 0;
}
