#include "driver/program.h"

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "driver/bench.h"
#include "driver/command_text.h"
#include "driver/uci_loop.h"
#include "driver/version.h"
#include "driver/xboard_loop.h"

namespace {

constexpr std::string_view USAGE = "usage: kestrova [bench [DEPTH] | --help | --version]";

constexpr std::string_view HELP =
    ", a chess engine for the xboard/WinBoard and UCI protocols.\n"
    "\n"
    "Started without arguments it reads commands on standard input and answers on\n"
    "standard output. If the first command is \"uci\" it speaks UCI for the rest of\n"
    "the run; any other first command starts the xboard protocol.\n"
    "\n"
    "  bench [DEPTH]  search the bench positions to DEPTH (default 5) and print the\n"
    "                 nodes of each, then a last line \"N nodes M nps\"; at the\n"
    "                 default depth N is the search's signature, ";
constexpr std::string_view HELP_END =
    "\n"
    "  --help         print this text and exit\n"
    "  --version      print the version and exit\n";

// After "quit" an input reader (UCI's, or xboard's once it has analysed) may
// still wait on the console: the loop lets it go, and the process ends without
// taking the loop apart, which would wait for the reader.
[[noreturn]] void endWithoutTakingApart() {
    std::cout.flush();
    std::exit(0);
}

int speakProtocol() {
    // xboard interrupts engines that have not asked it not to; the engine
    // hears its commands as lines, so the signal has nothing to do here.
    std::signal(SIGINT, SIG_IGN);
    kestrova::printBanner(std::cout);
    std::string first;
    if (!kestrova::readCommandLine(std::cin, first)) return 0;
    if (kestrova::isUciCommand(first)) {
        kestrova::UciLoop uci(std::cin, std::cout);
        uci.continueAfter(first);
        uci.letInputGo();
        endWithoutTakingApart();
    }
    kestrova::XboardLoop xboard(std::cin, std::cout);
    xboard.continueAfter(first);
    xboard.letInputGo();
    endWithoutTakingApart();
}

// The closing line is the one distributed testers read the signature and
// the speed from.
int bench(int argc, char** argv) {
    int depth = kestrova::BENCH_DEFAULT_DEPTH;
    if (argc == 3) {
        const std::string_view text = argv[2];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), depth);
        if (error != std::errc() || end != text.data() + text.size() || depth < 1 || depth >= kestrova::MAX_PLY) {
            std::cerr << "kestrova: bench depth must be a number from 1 to " << kestrova::MAX_PLY - 1 << '\n'
                      << USAGE << '\n';
            return 2;
        }
    }
    const kestrova::BenchResult result = kestrova::runBench(depth, std::cout);
    const double nps = result.seconds > 0 ? result.nodes / result.seconds : 0.0;
    std::cout << result.nodes << " nodes " << static_cast<long long>(nps) << " nps\n";
    return 0;
}

}  // namespace

namespace kestrova {

int runProgram(int argc, char** argv) {
    if (argc == 1) return speakProtocol();
    const std::string_view argument = argv[1];
    if (argument == "bench" && argc <= 3) return bench(argc, argv);
    if (argc == 2 && argument == "--help") {
        std::cout << ENGINE_NAME << ' ' << ENGINE_VERSION << HELP << BENCH_SIGNATURE << HELP_END << USAGE << '\n';
        return 0;
    }
    if (argc == 2 && argument == "--version") {
        std::cout << ENGINE_NAME << ' ' << ENGINE_VERSION << '\n';
        return 0;
    }
    std::cerr << "kestrova: unknown argument " << argument << '\n' << USAGE << '\n';
    return 2;
}

}  // namespace kestrova
