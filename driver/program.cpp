#include "driver/program.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/bench.h"
#include "driver/command_text.h"
#include "driver/options.h"
#include "driver/uci_loop.h"
#include "driver/version.h"
#include "driver/xboard_loop.h"

namespace {

constexpr std::string_view USAGE =
    "usage: kestrova [--elo N] [--seed N] [--hash MB] [--threads N] | bench [DEPTH [HASH_MB]] | --help | --version";

constexpr std::string_view HELP =
    ", a chess engine for the xboard/WinBoard and UCI protocols.\n"
    "\n"
    "Started without arguments it reads commands on standard input and answers on\n"
    "standard output. If the first command is \"uci\" it speaks UCI for the rest of\n"
    "the run; any other first command starts the xboard protocol.\n"
    "\n"
    "  bench [DEPTH [HASH_MB]]\n"
    "                 search the bench positions to DEPTH (default 5) with a\n"
    "                 transposition table of HASH_MB megabytes (default 16, 0 for\n"
    "                 none) and print the nodes of each, then a last line\n"
    "                 \"N nodes M nps\"; at the defaults N is the search's\n"
    "                 signature, ";
constexpr std::string_view HELP_MIDDLE = ", and with no table (bench 5 0) ";
constexpr std::string_view HELP_END =
    "\n"
    "  --elo N        play at a strength of about N Elo (600 up to full strength),\n"
    "                 in both protocols; under UCI it presets UCI_LimitStrength\n"
    "                 and UCI_Elo, which the interface may set again\n"
    "  --seed N       the seed the level draws its choices from (1 to 2147483647),\n"
    "                 to replay the same moves; without it each run draws its own\n"
    "  --hash MB      a transposition table of MB megabytes (0 to 4096) in both\n"
    "                 protocols: xboard searches without one unless it is given,\n"
    "                 UCI presets its Hash option (default 16) to it\n"
    "  --threads N    search on N threads (1 to 64), which share the table, in\n"
    "                 both protocols: xboard searches on one unless it is given\n"
    "                 (and with --hash, since there is no table to share without\n"
    "                 it), UCI presets its Threads option (default 1) to it\n"
    "  --help         print this text and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "Under UCI the interface sets these options (setoption name NAME value VALUE):\n";
constexpr std::string_view HELP_MANUAL =
    "\n"
    "The manual page tells the rest, both protocols and every option: man 6 kestrova\n"
    "\n";

// After "quit" an input reader (UCI's, or xboard's once it has analysed) may
// still wait on the console: the loop lets it go, and the process ends without
// taking the loop apart, which would wait for the reader.
[[noreturn]] void endWithoutTakingApart() {
    std::cout.flush();
    std::exit(0);
}

// What setting the command line's options has to say goes to standard
// error: standard output belongs to the protocol.
void sayAboutOptions(const std::vector<std::string>& said) {
    for (const std::string& line : said) std::cerr << "kestrova: " << line << '\n';
}

int speakProtocol(const std::vector<kestrova::OptionSetting>& settings) {
    // xboard interrupts engines that have not asked it not to; the engine
    // hears its commands as lines, so the signal has nothing to do here.
    std::signal(SIGINT, SIG_IGN);
    kestrova::printBanner(std::cout);
    std::string first;
    if (!kestrova::readCommandLine(std::cin, first)) return 0;
    if (kestrova::isUciCommand(first)) {
        kestrova::UciLoop uci(std::cin, std::cout);
        sayAboutOptions(uci.presetOptions(settings));
        uci.continueAfter(first);
        uci.letInputGo();
        endWithoutTakingApart();
    }
    kestrova::XboardLoop xboard(std::cin, std::cout);
    sayAboutOptions(xboard.presetOptions(settings));
    xboard.continueAfter(first);
    xboard.letInputGo();
    endWithoutTakingApart();
}

// One line per option of the table: its name, what it takes, its default.
void printOptions(std::ostream& out) {
    for (const kestrova::OptionRow& row : kestrova::optionRows()) {
        std::string line = "  " + std::string(row.name);
        line.resize(std::max<std::size_t>(line.size() + 1, 21), ' ');
        switch (row.kind) {
            case kestrova::OptionKind::SPIN:
                line += std::to_string(row.least) + " to " + std::to_string(row.most) + ", default " +
                        std::to_string(row.byDefault);
                break;
            case kestrova::OptionKind::CHECK:
                line += std::string("true or false, default ") + (row.byDefault != 0 ? "true" : "false");
                break;
            case kestrova::OptionKind::BUTTON: line += "a button: acts at once"; break;
        }
        out << line << '\n';
    }
}

// A whole number from `least` to `most` as the whole of the text.
bool readWhole(std::string_view text, int least, int most, int& value) {
    const auto read = kestrova::readBoundedNumber(text, least, most);
    if (read.reading != read.IN_RANGE) return false;
    value = read.value;
    return true;
}

// The closing line is the one distributed testers read the signature and
// the speed from.
int bench(int argc, char** argv) {
    int depth = kestrova::BENCH_DEFAULT_DEPTH;
    int hashMb = kestrova::BENCH_DEFAULT_HASH_MB;
    if (argc >= 3 && !readWhole(argv[2], 1, kestrova::MAX_PLY - 1, depth)) {
        std::cerr << "kestrova: bench depth must be a number from 1 to " << kestrova::MAX_PLY - 1 << '\n'
                  << USAGE << '\n';
        return 2;
    }
    if (argc == 4 && !readWhole(argv[3], 0, kestrova::TranspositionTable::MOST_MB, hashMb)) {
        std::cerr << "kestrova: bench hash must be a number of megabytes from 0 to "
                  << kestrova::TranspositionTable::MOST_MB << '\n'
                  << USAGE << '\n';
        return 2;
    }
    kestrova::BenchResult result;
    if (!kestrova::runBench(depth, hashMb, std::cout, result)) {
        std::cerr << "kestrova: a table of " << hashMb << " MB is more memory than there is\n";
        return 1;
    }
    const double nps = result.seconds > 0 ? result.nodes / result.seconds : 0.0;
    std::cout << result.nodes << " nodes " << static_cast<long long>(nps) << " nps\n";
    return 0;
}

}  // namespace

namespace kestrova {

int runProgram(int argc, char** argv) {
    if (argc == 1 || namesACommandLineOption(argv[1])) {
        const auto settings = commandLineSettings(std::span<const char* const>(argv + 1, argv + argc), std::cerr);
        if (!settings) {
            std::cerr << USAGE << '\n';
            return 2;
        }
        return speakProtocol(*settings);
    }
    const std::string_view argument = argv[1];
    if (argument == "bench" && argc <= 4) return bench(argc, argv);
    if (argc == 2 && argument == "--help") {
        std::cout << ENGINE_NAME << ' ' << ENGINE_VERSION << HELP << BENCH_SIGNATURE << HELP_MIDDLE
                  << BENCH_TABLE_FREE_SIGNATURE << HELP_END;
        printOptions(std::cout);
        std::cout << HELP_MANUAL << USAGE << '\n';
        return 0;
    }
    // The word refused is the first one no form of the command line has room
    // for: after "bench", its depth and its table, the fourth.
    if (argument == "bench") {
        std::cerr << "kestrova: unknown argument " << argv[4] << '\n' << USAGE << '\n';
        return 2;
    }
    if (argc == 2 && argument == "--version") {
        std::cout << ENGINE_NAME << ' ' << ENGINE_VERSION << '\n';
        return 0;
    }
    std::cerr << "kestrova: unknown argument " << argument << '\n' << USAGE << '\n';
    return 2;
}

}  // namespace kestrova
