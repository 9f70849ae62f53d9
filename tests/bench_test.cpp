#include "driver/bench.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace kestrova {
namespace {

// Any change to move generation, ordering, evaluation or the search's
// pruning shows here first. A change meant to alter the search must update
// the signatures in driver/bench.h in the same commit; every other check
// reads them from there. Without a table the
// search is the one it was before it had one, node for node.
struct SignatureCase {
    const char* name;
    int hashMb;
    std::int64_t signature;
};

class BenchSlow : public testing::TestWithParam<SignatureCase> {};

TEST_P(BenchSlow, NodeTotalAtTheDefaultDepthIsTheSignature) {
    std::ostringstream out;
    BenchResult result;
    ASSERT_TRUE(runBench(BENCH_DEFAULT_DEPTH, GetParam().hashMb, out, result));
    EXPECT_EQ(result.nodes, GetParam().signature);
    EXPECT_NE(out.str().find("depth " + std::to_string(BENCH_DEFAULT_DEPTH) + "  nodes " +
                             std::to_string(GetParam().signature) + "  time "),
              std::string::npos)
        << out.str();
}

INSTANTIATE_TEST_SUITE_P(Signatures, BenchSlow,
                         testing::Values(SignatureCase{"DefaultTable", BENCH_DEFAULT_HASH_MB, BENCH_SIGNATURE},
                                         SignatureCase{"NoTable", 0, BENCH_TABLE_FREE_SIGNATURE}),
                         [](const testing::TestParamInfo<SignatureCase>& row) { return row.param.name; });

// Thirty positions, one line each, then the summary; none is refused.
TEST(Bench, PrintsOneLinePerPositionAndATotal) {
    std::ostringstream out;
    BenchResult result;
    ASSERT_TRUE(runBench(1, BENCH_DEFAULT_HASH_MB, out, result));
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
