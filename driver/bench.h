// The bench: a fixed set of positions searched to a fixed depth. Its node
// total is the search's signature: a change meant to keep the search's
// behaviour (a faster generator, a tidier evaluation) must leave it unchanged.
#pragma once

#include <cstdint>
#include <iosfwd>

namespace kestrova {

// The depth the bench searches when none is given, and the node total the
// search gives at that depth. CI reads this number for the other builds'
// checks (tools/ci/bench_signature.sh); a test fails when the search no
// longer reaches it.
constexpr int BENCH_DEFAULT_DEPTH = 5;
constexpr std::int64_t BENCH_SIGNATURE = 7168749;

struct BenchResult {
    std::int64_t nodes = 0;
    double seconds = 0.0;
};

// Searches every bench position to `depth` (1 to MAX_PLY - 1), printing one
// line of nodes per position and a closing line with the total, the time and
// the speed.
BenchResult runBench(int depth, std::ostream& out);

}  // namespace kestrova
