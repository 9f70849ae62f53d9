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

constexpr std::string_view USAGE =
    "usage: kestrova [--elo N] [--seed N] [--hash MB] | bench [DEPTH [HASH_MB]] | --help | --version";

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
    "  --help         print this text and exit\n"
    "  --version      print the version and exit\n";

// Standard output belongs to the protocol.
void tableRefused(int megabytes) {
    std::cerr << "kestrova: a table of " << megabytes
              << " MB is more memory than there is; the table stays as it was\n";
}

// After "quit" an input reader (UCI's, or xboard's once it has analysed) may
// still wait on the console: the loop lets it go, and the process ends without
// taking the loop apart, which would wait for the reader.
[[noreturn]] void endWithoutTakingApart() {
    std::cout.flush();
    std::exit(0);
}

int speakProtocol(const kestrova::StartOptions& options) {
    // xboard interrupts engines that have not asked it not to; the engine
    // hears its commands as lines, so the signal has nothing to do here.
    std::signal(SIGINT, SIG_IGN);
    kestrova::printBanner(std::cout);
    std::string first;
    if (!kestrova::readCommandLine(std::cin, first)) return 0;
    if (kestrova::isUciCommand(first)) {
        kestrova::UciLoop uci(std::cin, std::cout);
        uci.presetStrength(options.level);
        if (options.hashMb && !uci.presetHash(*options.hashMb)) tableRefused(*options.hashMb);
        uci.continueAfter(first);
        uci.letInputGo();
        endWithoutTakingApart();
    }
    kestrova::XboardLoop xboard(std::cin, std::cout);
    xboard.setStrength(options.level);
    if (options.hashMb && !xboard.setHash(*options.hashMb)) tableRefused(*options.hashMb);
    xboard.continueAfter(first);
    xboard.letInputGo();
    endWithoutTakingApart();
}

// A whole number written as the whole of the text.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

bool readWhole(std::string_view text, int least, int most, int& value) {
    const std::optional<std::int64_t> number = wholeNumber(text);
    if (!number || *number < least || *number > most) return false;
    value = static_cast<int>(*number);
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

// "--elo N", "--seed N" and "--hash MB", in any order, each at most once.
// A rating outside the levels is taken as the nearest one, and said so on
// standard error (standard output belongs to the protocol); anything else
// is refused.
std::optional<StartOptions> readStartArguments(int argc, const char* const* argv, std::ostream& err) {
    StartOptions options;
    StrengthLevel& level = options.level;
    bool eloGiven = false, seedGiven = false;
    for (int i = 1; i < argc; i += 2) {
        const std::string_view flag = argv[i];
        const bool isElo = flag == "--elo", isSeed = flag == "--seed", isHash = flag == "--hash";
        if ((!isElo && !isSeed && !isHash) || (isElo && eloGiven) || (isSeed && seedGiven) ||
            (isHash && options.hashMb)) {
            err << "kestrova: unknown argument " << flag << '\n';
            return std::nullopt;
        }
        if (isHash) {
            constexpr int MOST_MB = TranspositionTable::MOST_MB;
            const std::optional<std::int64_t> number = i + 1 < argc ? wholeNumber(argv[i + 1]) : std::nullopt;
            if (!number) {
                err << "kestrova: --hash needs a whole number of megabytes, from 0 (no table) to " << MOST_MB << '\n';
                return std::nullopt;
            }
            options.hashMb = static_cast<int>(std::clamp<std::int64_t>(*number, 0, MOST_MB));
            if (*options.hashMb != *number)
                err << "kestrova: --hash " << *number << " is taken as " << *options.hashMb << '\n';
            continue;
        }
        const std::optional<std::int64_t> number = i + 1 < argc ? wholeNumber(argv[i + 1]) : std::nullopt;
        if (isElo && !number) {
            err << "kestrova: --elo needs a whole number, from " << StrengthLevel::LEAST_ELO << " to "
                << StrengthLevel::FULL_ELO << " (full strength)\n";
            return std::nullopt;
        }
        if (isSeed && (!number || *number < 1 || *number > UciOptions::MOST_SEED)) {
            err << "kestrova: --seed needs a whole number from 1 to " << UciOptions::MOST_SEED << '\n';
            return std::nullopt;
        }
        if (isElo) {
            level.limited = eloGiven = true;
            level.elo =
                static_cast<int>(std::clamp<std::int64_t>(*number, StrengthLevel::LEAST_ELO, StrengthLevel::FULL_ELO));
            if (level.elo != *number) err << "kestrova: --elo " << *number << " is taken as " << level.elo << '\n';
        } else {
            level.seed = static_cast<std::uint64_t>(*number);
            seedGiven = true;
        }
    }
    return options;
}

int runProgram(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 1 || first.starts_with("--elo") || first.starts_with("--seed") || first.starts_with("--hash")) {
        const std::optional<StartOptions> options = readStartArguments(argc, argv, std::cerr);
        if (!options) {
            std::cerr << USAGE << '\n';
            return 2;
        }
        return speakProtocol(*options);
    }
    const std::string_view argument = argv[1];
    if (argument == "bench" && argc <= 4) return bench(argc, argv);
    if (argc == 2 && argument == "--help") {
        std::cout << ENGINE_NAME << ' ' << ENGINE_VERSION << HELP << BENCH_SIGNATURE << HELP_MIDDLE
                  << BENCH_TABLE_FREE_SIGNATURE << HELP_END << USAGE << '\n';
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
