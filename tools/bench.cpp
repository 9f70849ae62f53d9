// kestrova-bench [DEPTH [HASH_MB]]
// Searches the bench positions to a fixed depth and prints the nodes of each,
// the total and the speed. Without HASH_MB it searches without a
// transposition table, so that its total at the default depth is the
// table-free signature (driver/bench.h) and its speed compares node for node
// with builds from before the table; `kestrova bench` runs at the default
// Hash.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "board/types.h"
#include "driver/bench.h"

using namespace kestrova;

namespace {

// The whole argument must be a number in the range: "5x" is no depth.
bool readNumber(const char* text, int least, int most, int& value) {
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end && value >= least && value <= most;
}

}  // namespace

int main(int argc, char** argv) {
    int depth = BENCH_DEFAULT_DEPTH;
    int hashMb = 0;
    if (argc > 3 || (argc >= 2 && !readNumber(argv[1], 1, MAX_PLY - 1, depth)) ||
        (argc == 3 && !readNumber(argv[2], 0, TranspositionTable::MOST_MB, hashMb))) {
        std::fprintf(stderr, "usage: kestrova-bench [DEPTH [HASH_MB]]   (default %d, no table)\n", BENCH_DEFAULT_DEPTH);
        return 2;
    }
    BenchResult result;
    return runBench(depth, hashMb, std::cout, result) ? 0 : 1;
}
