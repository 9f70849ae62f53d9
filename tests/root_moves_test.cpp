// The root record: which moves a search may play, the lines it keeps best
// first, the legal moves an analysis counts, and the move kept after a stop;
// and that a plain search tries no move before it begins, since trying one
// reorders the piece lists the searches that follow depend on.
#include <gtest/gtest.h>

#include <memory>

#include "board/notation.h"
#include "search/root_moves.h"
#include "tests/fixture.h"
#include "tests/snapshot.h"

namespace kestrova {
namespace {

// Black's rook takes on e2 or pins the knight there: captures to try, and
// generated moves that are not legal.
constexpr const char* PINNED_KNIGHT = "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1";
constexpr const char* PROMOTION = "8/4P1k1/8/8/8/8/8/4K3 w - - 0 1";

Move moveOf(const Board& board, std::string_view text) { return board.moveStack[findMove(board, text)]; }

RootMoveChoice choiceOf(const Board& board, std::initializer_list<std::string_view> texts) {
    RootMoveChoice choice;
    for (std::string_view text : texts) choice.moves[choice.count++] = moveOf(board, text);
    return choice;
}

TEST(RootMoves, APlainSearchTriesNothingAndFiltersNothing) {
    TestBoard board = boardAt("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    board->generateMoves();
    const Snapshot before = snapshotOf(*board, ListOrder::Exact);
    const auto root = std::make_unique<RootMoves>();
    root->start(*board, RootMoveChoice{}, 1, 1, false);
    EXPECT_EQ(snapshotOf(*board, ListOrder::Exact), before);
    EXPECT_FALSE(root->filtered());
    EXPECT_EQ(root->lineCount(), 1);
    EXPECT_TRUE(root->allowed(moveOf(*board, "e5f7")));
}

TEST(RootMoves, SeveralLinesLeaveOutTheChoiceAndTheLinesFound) {
    TestBoard board = boardAt(PINNED_KNIGHT);
    board->generateMoves();
    const Move kingUp = moveOf(*board, "e1f1"), kingLeft = moveOf(*board, "e1d1"), pinned = moveOf(*board, "e2c3");
    const auto root = std::make_unique<RootMoves>();
    // Three lines asked among two chosen moves, one of them illegal: one line.
    root->start(*board, choiceOf(*board, {"e1f1", "e2c3"}), 3, 3, false);
    EXPECT_EQ(root->lineCount(), 1);
    EXPECT_TRUE(root->numbered());
    EXPECT_TRUE(root->filtered());
    EXPECT_FALSE(root->allowed(kingLeft)) << "not chosen";

    root->start(*board, RootMoveChoice{}, 3, 2, false);
    ASSERT_EQ(root->lineCount(), 3);
    EXPECT_EQ(root->shownLines(), 2);
    EXPECT_TRUE(root->allowed(pinned)) << "an illegal move is left to the search to refuse, as it always has been";
    root->beginLine(0);
    root->keepLine(0, &kingUp, 1, -500);
    root->beginLine(1);
    EXPECT_FALSE(root->allowed(kingUp)) << "found at this depth";
    EXPECT_TRUE(root->allowed(kingLeft));
    root->keepLine(1, &kingLeft, 1, -400);
    root->beginLine(2);
    const Move kingDiagonal = moveOf(*board, "e1d2");
    root->keepLine(2, &kingDiagonal, 1, -450);
    root->finishDepth();
    EXPECT_TRUE(root->allowed(kingUp)) << "a new depth searches every move again";
    EXPECT_TRUE(root->line(0).pv[0].sameMove(kingLeft));
    EXPECT_TRUE(root->line(1).pv[0].sameMove(kingDiagonal));
    EXPECT_TRUE(root->line(2).pv[0].sameMove(kingUp));
}

TEST(RootMoves, AnAnalysisCountsTheLegalMovesEachPromotionApart) {
    struct Case {
        const char* fen;
        int legal;
        const char* oneLegal;
        const char* oneIllegal;
    };
    // Four king moves beside the pinned knight; five king moves and four
    // promotions.
    for (const Case& c : {Case{PINNED_KNIGHT, 4, "e1f2", "e2c3"}, Case{PROMOTION, 4 + 5, "e7e8n", nullptr}}) {
        TestBoard board = boardAt(c.fen);
        board->generateMoves();
        const auto root = std::make_unique<RootMoves>();
        root->start(*board, RootMoveChoice{}, 1, 1, true);
        EXPECT_EQ(root->legalCount(), c.legal) << c.fen;
        EXPECT_TRUE(root->isLegal(moveOf(*board, c.oneLegal))) << c.fen;
        if (c.oneIllegal != nullptr) {
            EXPECT_FALSE(root->isLegal(moveOf(*board, c.oneIllegal))) << c.fen;
        }
    }
}

TEST(RootMoves, AfterAStopTheFirstLegalMoveInSearchOrderAmongTheChoice) {
    TestBoard board = boardAt(PINNED_KNIGHT);
    board->generateMoves();
    const auto root = std::make_unique<RootMoves>();
    root->start(*board, RootMoveChoice{}, 1, 1, false);
    EXPECT_TRUE(root->firstPlayable(*board)->sameMove(*firstLegalRootMove(*board)));
    root->start(*board, choiceOf(*board, {"e2c3", "e1d1"}), 1, 1, false);
    EXPECT_EQ(toText(*root->firstPlayable(*board)), "e1d1");
    TestBoard mated = boardAt("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    mated->generateMoves();
    root->start(*mated, RootMoveChoice{}, 1, 1, false);
    EXPECT_FALSE(root->firstPlayable(*mated));
}

}  // namespace
}  // namespace kestrova
