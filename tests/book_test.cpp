// The book probe: votes of the matching lines, the weighted draw, the error
// line for a truncated row, and when the book is consulted at all.
#include <gtest/gtest.h>

#include <sstream>

#include "board/board.h"
#include "board/notation.h"
#include "book/book.h"
#include "tests/fixture.h"

namespace kestrova {
namespace {

struct BookFixture : ::testing::Test {
    TestBoard board;
    OpeningBook book;
    RemarkLines out;

    void SetUp() override { board->generateMoves(); }
};

TEST_F(BookFixture, FirstMovesAreDrawnByTheirNumberOfLines) {
    const BookCandidates found = book.candidates(*board, out);
    ASSERT_EQ(found.total, 386);
    const struct {
        int lowest, highest;
        const char* move;
    } ranges[] = {{0, 83, "g1f3"},    {84, 136, "c2c4"},  {137, 322, "d2d4"},
                  {323, 383, "e2e4"}, {384, 384, "g2g3"}, {385, 385, "a2a3"}};
    for (const auto& range : ranges) {
        EXPECT_EQ(toText(OpeningBook::choose(found, range.lowest)), range.move) << range.lowest;
        EXPECT_EQ(toText(OpeningBook::choose(found, range.highest)), range.move) << range.highest;
    }
    EXPECT_EQ(out.str(), "");
}

TEST_F(BookFixture, ATruncatedRowIsReportedAndSkipped) {
    ASSERT_TRUE(playMove(*board, "a2a3"));
    EXPECT_FALSE(book.probe(*board, out));
    EXPECT_EQ(out.str(), "Book error:*a2a3 a6a*\n");
}

TEST_F(BookFixture, ContinuationsFollowTheGameText) {
    ASSERT_TRUE(playMove(*board, "e2e4"));
    const BookCandidates afterE4 = book.candidates(*board, out);
    EXPECT_EQ(afterE4.size, 8);
    EXPECT_EQ(afterE4.total, 61);
    for (int i = 0; i < afterE4.size; ++i) EXPECT_EQ(board->color[afterE4.moves[i].from], BLACK);

    const std::optional<Move> reply = book.probe(*board, out);
    ASSERT_TRUE(reply);
    EXPECT_EQ(board->color[reply->from], BLACK);
}

TEST_F(BookFixture, MovesOutsideTheBookFindNothing) {
    ASSERT_TRUE(playMove(*board, "h2h4"));
    EXPECT_FALSE(book.probe(*board, out));
    EXPECT_EQ(out.str(), "");
}

TEST_F(BookFixture, AWholeLinePlayedOutContributesNothing) {
    ASSERT_TRUE(playMove(*board, "g2g3"));  // the one-move row
    EXPECT_EQ(book.candidates(*board, out).total, 0);
}

TEST_F(BookFixture, TheBookIsOffPastItsHorizon) {
    EXPECT_TRUE(book.probe(*board, out));
    board->hply = 26;
    EXPECT_FALSE(book.probe(*board, out));
}

// With the history emptied by hand the first moves are tried on whatever
// position stands; one that makeMove refuses is never offered.
TEST_F(BookFixture, OnlyLegalMovesAreOffered) {
    ASSERT_TRUE(board->setBoard("rnbqk1nr/pppp1ppp/8/4p3/1b6/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));  // d2 pinned
    board->generateMoves();
    const BookCandidates found = book.candidates(*board, out);
    EXPECT_EQ(found.total, 386 - 186);
    for (int i = 0; i < found.size; ++i) EXPECT_NE(toText(found.moves[i]), "d2d4");
}

}  // namespace
}  // namespace kestrova
