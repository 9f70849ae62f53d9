#include "driver/program.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "driver/bench.h"
#include "driver/command_text.h"
#include "driver/uci_loop.h"
#include "driver/version.h"
#include "driver/xboard_loop.h"

namespace {

constexpr std::string_view USAGE = "usage: kestrova [--elo N] [--seed N] | bench [DEPTH] | --help | --version";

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
    "  --elo N        play at a strength of about N Elo (600 up to full strength),\n"
    "                 in both protocols; under UCI it presets UCI_LimitStrength\n"
    "                 and UCI_Elo, which the interface may set again\n"
    "  --seed N       the seed the level draws its choices from (1 to 2147483647),\n"
    "                 to replay the same moves; without it each run draws its own\n"
    "  --help         print this text and exit\n"
    "  --version      print the version and exit\n";

// After "quit" an input reader (UCI's, or xboard's once it has analysed) may
// still wait on the console: the loop lets it go, and the process ends without
// taking the loop apart, which would wait for the reader.
[[noreturn]] void endWithoutTakingApart() {
    std::cout.flush();
    std::exit(0);
}

int speakProtocol(const kestrova::StrengthLevel& level) {
    // xboard interrupts engines that have not asked it not to; the engine
    // hears its commands as lines, so the signal has nothing to do here.
    std::signal(SIGINT, SIG_IGN);
    kestrova::printBanner(std::cout);
    std::string first;
    if (!kestrova::readCommandLine(std::cin, first)) return 0;
    if (kestrova::isUciCommand(first)) {
        kestrova::UciLoop uci(std::cin, std::cout);
        uci.presetStrength(level);
        uci.continueAfter(first);
        uci.letInputGo();
        endWithoutTakingApart();
    }
    kestrova::XboardLoop xboard(std::cin, std::cout);
    xboard.setStrength(level);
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

// A whole number written as the whole of the text.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// "--elo N" and "--seed N", in any order, each at most once. A rating
// outside the levels is taken as the nearest one, and said so on standard
// error (standard output belongs to the protocol); anything else is refused.
std::optional<kestrova::StrengthLevel> strengthArguments(int argc, char** argv) {
    using kestrova::StrengthLevel;
    StrengthLevel level;
    bool eloGiven = false, seedGiven = false;
    for (int i = 1; i < argc; i += 2) {
        const std::string_view flag = argv[i];
        const bool isElo = flag == "--elo", isSeed = flag == "--seed";
        if ((!isElo && !isSeed) || (isElo && eloGiven) || (isSeed && seedGiven)) {
            std::cerr << "kestrova: unknown argument " << flag << '\n';
            return std::nullopt;
        }
        const std::optional<std::int64_t> number = i + 1 < argc ? wholeNumber(argv[i + 1]) : std::nullopt;
        if (isElo && !number) {
            std::cerr << "kestrova: --elo needs a whole number, from " << StrengthLevel::LEAST_ELO << " to "
                      << StrengthLevel::FULL_ELO << " (full strength)\n";
            return std::nullopt;
        }
        if (isSeed && (!number || *number < 1 || *number > kestrova::UciOptions::MOST_SEED)) {
            std::cerr << "kestrova: --seed needs a whole number from 1 to " << kestrova::UciOptions::MOST_SEED << '\n';
            return std::nullopt;
        }
        if (isElo) {
            level.limited = eloGiven = true;
            level.elo =
                static_cast<int>(std::clamp<std::int64_t>(*number, StrengthLevel::LEAST_ELO, StrengthLevel::FULL_ELO));
            if (level.elo != *number)
                std::cerr << "kestrova: --elo " << *number << " is taken as " << level.elo << '\n';
        } else {
            level.seed = static_cast<std::uint64_t>(*number);
            seedGiven = true;
        }
    }
    return level;
}

}  // namespace

namespace kestrova {

int runProgram(int argc, char** argv) {
    if (argc == 1 || std::string_view(argv[1]).starts_with("--elo") ||
        std::string_view(argv[1]).starts_with("--seed")) {
        const std::optional<StrengthLevel> level = strengthArguments(argc, argv);
        if (!level) {
            std::cerr << USAGE << '\n';
            return 2;
        }
        return speakProtocol(*level);
    }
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
