#include "driver/bench.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace kestrova {
namespace {

// Any change to move generation, ordering, evaluation or the search's
// pruning shows here first. A change meant to alter the search must update
// BENCH_SIGNATURE in the same commit; every other check reads it from there.
TEST(BenchSlow, NodeTotalAtTheDefaultDepthIsTheSignature) {
    std::ostringstream out;
    const BenchResult result = runBench(BENCH_DEFAULT_DEPTH, out);
    EXPECT_EQ(result.nodes, BENCH_SIGNATURE);
    EXPECT_NE(out.str().find("depth " + std::to_string(BENCH_DEFAULT_DEPTH) + "  nodes " +
                             std::to_string(BENCH_SIGNATURE) + "  time "),
              std::string::npos)
        << out.str();
}

// Thirty positions, one line each, then the summary; none is refused.
TEST(Bench, PrintsOneLinePerPositionAndATotal) {
    std::ostringstream out;
    const BenchResult result = runBench(1, out);
    const std::string text = out.str();
    int lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 31) << text;
    EXPECT_EQ(text.find("bad position"), std::string::npos) << text;
    EXPECT_GT(result.nodes, 0);
    EXPECT_NE(text.find("depth 1  nodes " + std::to_string(result.nodes) + "  time "), std::string::npos) << text;
}

}  // namespace
}  // namespace kestrova
