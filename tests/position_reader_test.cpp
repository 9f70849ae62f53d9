// Where the position reader puts a piece whose file was counted back past
// the a-file: on square 8 * rank + file, the h-file of the rank above, and
// the position is then judged like any other.
#include <gtest/gtest.h>

#include <memory>

#include "board/board.h"

namespace kestrova {
namespace {

struct Reader {
    HistoryTable scores = {};
    std::unique_ptr<Board> board = std::make_unique<Board>(scores);
};

// After the overlong eighth rank "4k3q" the reader skips the "q" and starts
// the seventh rank at the "/", which counts the file back to -1: the white
// queen lands on h8, giving check to the black king, who is to move.
TEST(PositionReader, APieceCountedBeforeTheAFileStandsOnTheRankAbove) {
    Reader r;
    EXPECT_FALSE(r.board->setBoard("4k3q/Q7/8/8/8/8/8/4K3 b - - 0 1")) << "the overlong rank is reported";
    EXPECT_EQ(r.board->piece[H8], QUEEN);
    EXPECT_EQ(r.board->color[H8], WHITE);
    EXPECT_EQ(r.board->piece[A7], EMPTY);
    EXPECT_EQ(r.board->piece[E8], KING);
    EXPECT_EQ(r.board->side, BLACK);
    EXPECT_TRUE(r.board->inCheck(BLACK));
    EXPECT_TRUE(r.board->isConsistent());
}

// The same reading puts black's first pawn on h8, and a pawn on the last rank
// is a position the engine refuses: the initial position is set up instead.
TEST(PositionReader, APawnCountedOntoTheLastRankIsRefused) {
    Reader r;
    EXPECT_FALSE(r.board->setBoard("rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    Reader initial;
    for (int sq = 0; sq < 64; ++sq) {
        EXPECT_EQ(r.board->piece[sq], initial.board->piece[sq]) << sq;
        EXPECT_EQ(r.board->color[sq], initial.board->color[sq]) << sq;
    }
    EXPECT_EQ(r.board->castle, ALL_CASTLING);
}

}  // namespace
}  // namespace kestrova
