// The bench: a fixed set of positions searched to a fixed depth. Its node
// total is the search's signature: a change meant to keep the search's
// behaviour (a faster generator, a tidier evaluation) must leave it unchanged.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "search/transposition_table.h"

namespace kestrova {

// The depth the bench searches when none is given, the node total the
// search gives at that depth with the default transposition table, and the
// total without a table: the search as it was before it had one. CI reads
// both numbers for the other builds' checks (tools/ci/bench_signature.sh);
// a test fails when the search no longer reaches them.
constexpr int BENCH_DEFAULT_DEPTH = 5;
constexpr int BENCH_DEFAULT_HASH_MB = TranspositionTable::DEFAULT_MB;
constexpr std::int64_t BENCH_SIGNATURE = 2518979;
constexpr std::int64_t BENCH_TABLE_FREE_SIGNATURE = 7168749;

struct BenchResult {
    std::int64_t nodes = 0;
    double seconds = 0.0;
};

// Searches every bench position to `depth` (1 to MAX_PLY - 1) with a table
// of `hashMb` megabytes, emptied before each position, printing one line of
// nodes per position and a closing line with the total, the time and the
// speed. False, with nothing searched, when the machine cannot give the
// table.
bool runBench(int depth, int hashMb, std::ostream& out, BenchResult& result);

}  // namespace kestrova
