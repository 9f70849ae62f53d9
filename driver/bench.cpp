// The bench positions and the run over them.
#include "driver/bench.h"

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string_view>

#include "driver/engine.h"

namespace kestrova {

namespace {

// The run takes these in table order, and its total is the sum of the node counts. Adding,
// dropping or editing an entry therefore changes that total even when the search itself is
// untouched.
constexpr std::string_view POSITIONS[] = {
    // Openings
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "rnbqk2r/ppp1bppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR w KQkq - 4 5",
    "rnbqkb1r/pp3ppp/4pn2/2pp4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQkq - 0 5",
    // Middle games
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P3/P1NP1N1P/1PP1QPP1/R4RK1 w - - 0 10",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
    "r2q1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PN2/PB1NBPPP/R2Q1RK1 w - - 2 10",
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 9 12",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2NB4/PPPQ2PP/2KR3R w - - 2 13",
    "r2qr1k1/1b1nbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 12",
    "3r1rk1/pp3ppp/2n1b3/2bpP3/5B2/2N2N2/PPP2PPP/R3R1K1 w - - 0 16",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
    "rnbq1rk1/pp2ppbp/3p1np1/2p5/2PPP3/2N2N2/PP2BPPP/R1BQK2R w KQ - 0 7",
    // Tactics: checks, captures, promotions
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4",
    "2r3k1/1P3ppp/8/8/8/8/5PPP/6K1 w - - 0 1",
    "r5k1/5ppp/8/8/8/8/1p3PPP/1R4K1 b - - 0 1",
    // Endgames
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
    "8/5pk1/6p1/7p/7P/6P1/5PK1/8 w - - 0 1",
    "8/8/3k4/8/8/3K4/3R4/8 w - - 0 1",
    "8/3k4/8/2p1p3/2P1P3/8/3K4/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
    "8/8/1p6/1Pk5/8/1K6/8/8 w - - 0 1",
    "6k1/8/6K1/6P1/8/8/8/8 w - - 0 1",
};

// printf-style formatting keeps the lines' widths without touching the
// stream's own flags.
template <typename... Args>
void printLine(std::ostream& out, const char* format, Args... args) {
    // Room for the longest line printed here: a table entry is under 80 characters and the count
    // before it takes 12 columns and two blanks. snprintf cuts a longer text at 255 characters and
    // still ends it with a null.
    char line[256];
    // The arguments pass through C varargs unconverted, so each must have exactly the type its
    // format names. That is why callers cast counts to long long and lengths to int.
    std::snprintf(line, sizeof line, format, args...);
    out << line << '\n';
}

}  // namespace

BenchResult runBench(int depth, std::ostream& out) {
    // The search's own output (book moves, thinking lines) is not the bench's.
    SilentReporter silent;
    // Declared after the reporter it is given, so it is destroyed first. The one engine serves the
    // whole table.
    Engine engine(silent);
    SearchLimits limits;
    limits.depth = depth;
    limits.clockMs = 0;

    BenchResult result;
    // Started once the engine is built, so construction is not timed; setting up positions and
    // printing their lines are. A steady clock cannot jump when the system time is adjusted.
    const auto start = std::chrono::steady_clock::now();
    for (std::string_view fen : POSITIONS) {
        if (!engine.setPosition(fen)) {
            // Only an edit of the table above can get here; the total then
            // misses the signature and says so.
            printLine(out, "bad position %.*s", static_cast<int>(fen.size()), fen.data());
            continue;
        }
        const std::int64_t nodes = engine.go(limits).nodes;
        // A string_view need not end in a null, so the length goes in as the precision. The count
        // is right-aligned: 2518979 gets five blanks before it.
        printLine(out, "%12lld  %.*s", static_cast<long long>(nodes), static_cast<int>(fen.size()), fen.data());
        result.nodes += nodes;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A run too short for the clock to measure reports a speed of 0 instead of dividing by zero.
    // Otherwise 3000000 nodes in 2 s print as 1500000 nodes/s.
    printLine(out, "depth %d  nodes %lld  time %.3f s  %.0f nodes/s", depth, static_cast<long long>(result.nodes),
              result.seconds, result.seconds > 0 ? result.nodes / result.seconds : 0.0);
    out.flush();
    return result;
}

}  // namespace kestrova
