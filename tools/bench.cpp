// kestrova-bench [DEPTH]
// Searches the bench positions to a fixed depth, with the default
// transposition table, and prints the nodes of each,
// the total and the speed. The total at the default depth is the search's
// signature (driver/bench.h).
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "board/types.h"
#include "driver/bench.h"

using namespace kestrova;

namespace {

// The whole argument must be a depth the search can reach: "5x" is no depth.
bool readDepth(const char* text, int& depth) {
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, depth);
    return error == std::errc() && stop == end && depth >= 1 && depth < MAX_PLY;
}

}  // namespace

int main(int argc, char** argv) {
    int depth = BENCH_DEFAULT_DEPTH;
    if (argc > 2 || (argc == 2 && !readDepth(argv[1], depth))) {
        std::fprintf(stderr, "usage: kestrova-bench [DEPTH]   (default %d)\n", BENCH_DEFAULT_DEPTH);
        return 2;
    }
    BenchResult result;
    return runBench(depth, BENCH_DEFAULT_HASH_MB, std::cout, result) ? 0 : 1;
}
