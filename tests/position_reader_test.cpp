// Where the position reader puts a piece whose file was counted back past
// the a-file: on square 8 * rank + file, the h-file of the rank above, and
// the position is then judged like any other.
#include <gtest/gtest.h>

#include "board/board.h"
#include "tests/fixture.h"

namespace kestrova {
namespace {

// After the overlong eighth rank "4k3q" the reader skips the "q" and starts
// the seventh rank at the "/", which counts the file back to -1: the white
// queen lands on h8, giving check to the black king, who is to move.
TEST(PositionReader, APieceCountedBeforeTheAFileStandsOnTheRankAbove) {
    TestBoard board;
    EXPECT_FALSE(board->setBoard("4k3q/Q7/8/8/8/8/8/4K3 b - - 0 1")) << "the overlong rank is reported";
    EXPECT_EQ(board->piece[H8], QUEEN);
    EXPECT_EQ(board->color[H8], WHITE);
    EXPECT_EQ(board->piece[A7], EMPTY);
    EXPECT_EQ(board->piece[E8], KING);
    EXPECT_EQ(board->side, BLACK);
    EXPECT_TRUE(board->inCheck(BLACK));
    EXPECT_TRUE(board->isConsistent());
}

// The same reading puts black's first pawn on h8, and a pawn on the last rank
// is a position the engine refuses: the initial position is set up instead.
TEST(PositionReader, APawnCountedOntoTheLastRankIsRefused) {
    TestBoard board;
    EXPECT_FALSE(board->setBoard("rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    TestBoard initial;
    EXPECT_EQ(snapshotOf(*board, ListOrder::Exact), snapshotOf(*initial, ListOrder::Exact));
}

}  // namespace
}  // namespace kestrova
