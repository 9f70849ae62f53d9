// The search with a transposition table, on what only a table finds.
#include <gtest/gtest.h>

#include "board/notation.h"
#include "tests/fixture.h"

namespace kestrova {
namespace {

// Fine's position 70: only Kb1 wins, found by a search that recognises the
// king walks it has met by other orders; without a table the search plays
// Kb2 at any depth it reaches in seconds.
TEST(TableSearchSlow, FineSeventyIsWonByKb1) {
    TestEngine engine("8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1");
    ASSERT_TRUE(engine.search->transpositionTable().resize(16));
    engine.search->thinkToDepth(20, 0, *engine.board);
    ASSERT_TRUE(engine.search->bestMove().has_value());
    EXPECT_EQ(toText(*engine.search->bestMove()), "a1b1") << engine.out.str();
}

}  // namespace
}  // namespace kestrova
