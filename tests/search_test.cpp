// The alpha-beta and quiescence searches: mate and draw scores, the limits,
// the check extension, ordering and the principal variation.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <sstream>

#include "board/board.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "search/search.h"
#include "tests/fixture.h"

namespace kestrova {
namespace {

// The shared engine, with a search started at the root by hand.
struct Engine : TestEngine {
    using TestEngine::TestEngine;

    // A search from the current position as iterative deepening starts one.
    int searchRoot(int depth) {
        search->nodes = 0;
        search->iterationDepth = depth;
        search->followPv = false;
        return search->search(-MATE_SCORE, MATE_SCORE, depth);
    }
};

constexpr const char* MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";         // Rd8#
constexpr const char* MATE_IN_TWO = "k7/8/2K5/8/8/8/8/1R6 w - - 0 1";  // 1.Kc7 Ka7 2.Ra1#
constexpr const char* STALEMATED = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

TEST(Search, MateScoresCountThePliesToMate) {
    Engine mateInOne(MATE_IN_ONE);
    EXPECT_EQ(mateInOne.searchRoot(1), MATE_SCORE - 1);
    EXPECT_EQ(mateInOne.search->bestMove()->to, D8);

    // Mated at ply 3: -9997 for the mated side, 9997 at the root; two plies
    // are not enough to see it.
    Engine mateInTwo(MATE_IN_TWO);
    EXPECT_LT(mateInTwo.searchRoot(2), 9000);
    EXPECT_EQ(mateInTwo.searchRoot(3), MATE_SCORE - 3);
    EXPECT_EQ(mateInTwo.search->bestMove()->to, C7);
    EXPECT_EQ(mateInTwo.search->pvLength[0], 3);
}

TEST(Search, MatedAndStalematedRoots) {
    Engine mated("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    ASSERT_TRUE(playMoves(*mated.board, {"d1d8"}));
    EXPECT_EQ(mated.searchRoot(2), -MATE_SCORE);  // mated at the root, ply 0
    EXPECT_FALSE(mated.search->bestMove());

    Engine stalemate(STALEMATED);
    EXPECT_EQ(stalemate.searchRoot(3), 0);
    EXPECT_EQ(stalemate.search->nodes, 1);
}

TEST(Search, ARepetitionBelowTheRootScoresZeroBeforeGenerating) {
    Engine engine;
    ASSERT_TRUE(playMoves(*engine.board, {"g1f3", "g8f6", "f3g1"}));
    engine.board->generateMoves();
    // The reply f6g8 restores the initial squares: fifty is 4 there.
    bool played = false;
    for (int i = 0; i < engine.board->firstMove[1] && !played; ++i)
        if (engine.board->moveStack[i].from == F6 && engine.board->moveStack[i].to == G8)
            played = engine.board->makeMove(engine.board->moveStack[i]);
    ASSERT_TRUE(played);
    ASSERT_EQ(engine.board->fifty, 4);
    engine.search->nodes = 0;
    constexpr int UNTOUCHED = -1;
    engine.board->firstMove[2] = UNTOUCHED;  // a generation at ply 1 would set it
    EXPECT_EQ(engine.search->search(-MATE_SCORE, MATE_SCORE, 2), 0);
    EXPECT_EQ(engine.search->nodes, 1);
    EXPECT_EQ(engine.board->firstMove[2], UNTOUCHED) << "no moves generated";
    engine.board->unmakeMove();
}

TEST(Search, TheRootIsNeverARepetition) {
    Engine engine;
    ASSERT_TRUE(playMoves(*engine.board, {"g1f3", "g8f6", "f3g1", "f6g8"}));
    ASSERT_EQ(engine.board->repetitions(1), 1);
    engine.searchRoot(2);
    EXPECT_TRUE(engine.search->bestMove());
    EXPECT_GT(engine.search->nodes, 1);
}

TEST(Search, FiftyMoveRuleScoresZeroAfterSearchingTheMoves) {
    Engine engine("4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1");
    engine.board->fifty = 100;
    EXPECT_EQ(engine.searchRoot(2), 0);
    EXPECT_TRUE(engine.search->bestMove()) << "the moves are still searched";
}

TEST(Search, CheckExtendsDepthZeroToAFullWidthPly) {
    // Black is in check: at nominal depth 0 every reply is searched.
    Engine engine("4k3/8/8/8/8/8/8/4R1K1 b - - 0 1");
    engine.board->ply = 0;
    engine.search->nodes = 0;
    engine.search->followPv = false;
    engine.search->search(-MATE_SCORE, MATE_SCORE, 0);
    EXPECT_GT(engine.search->nodes, 1);
    EXPECT_GT(engine.board->firstMove[1], 0);
}

TEST(Search, LimitsScoreTheNodeByTheStaticEvaluation) {
    Engine deep("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    deep.board->ply = LEAF_PLY;
    deep.board->firstMove[LEAF_PLY] = 0;
    const int expected = evaluate(*deep.board);
    EXPECT_EQ(deep.search->search(-1, 1, 3), expected) << "not clipped to the window";
    EXPECT_EQ(deep.search->quiesce(-1, 1), expected);
    deep.board->ply = 0;

    Engine full("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    full.board->hply = HISTORY_LEAF;
    EXPECT_EQ(full.searchRoot(4), evaluate(*full.board));
    EXPECT_EQ(full.search->nodes, 1);
}

TEST(Search, MovesThatRaiseAlphaEarnHistoryByTheExtendedDepth) {
    Engine engine;
    engine.searchRoot(3);
    int total = 0;
    for (auto& row : engine.search->historyScores)
        for (int score : row) total += score;
    EXPECT_GT(total, 0);
    const Move best = *engine.search->bestMove();
    EXPECT_GE(engine.search->historyScores[best.from][best.to], 3);
}

TEST(Search, PickMoveTakesTheHighestScoreAndTiesGoToTheFront) {
    Engine engine;
    Move* moves = engine.board->moveStack;
    for (int i = 0; i < engine.board->firstMove[1]; ++i) moves[i].score = 0;
    moves[5].score = 7;
    moves[9].score = 7;
    const Move fifth = moves[5];
    engine.search->pickMove(0);
    EXPECT_TRUE(moves[0].sameSquares(fifth));
    engine.search->pickMove(1);  // all zero now but slot 9: ties to the front
    EXPECT_EQ(moves[1].score, 7);
}

TEST(Search, SortPvMarksThePreviousLineAndDropsOutWhenItIsGone) {
    Engine engine;
    engine.search->pv[0][0] = Move{E2, E4, 0, 24, 0};
    engine.search->followPv = true;
    engine.search->sortPv();
    EXPECT_TRUE(engine.search->followPv);
    int marked = 0;
    for (int i = 0; i < engine.board->firstMove[1]; ++i)
        if (engine.board->moveStack[i].score >= PV_BONUS) {
            ++marked;
            EXPECT_EQ(engine.board->moveStack[i].from, E2);
            EXPECT_EQ(engine.board->moveStack[i].to, E4);
        }
    EXPECT_EQ(marked, 1);

    engine.search->pv[0][0] = Move{E2, E5, 0, 0, 0};
    engine.search->sortPv();
    EXPECT_FALSE(engine.search->followPv);
}

TEST(Search, AStoppedIterationRestoresTheBoardAndKeepsTheFinishedMoves) {
    Engine engine("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    engine.searchRoot(3);
    const Move before = *engine.search->bestMove();
    int placement[64];
    std::copy(std::begin(engine.board->piece), std::end(engine.board->piece), placement);

    engine.search->stopAt = 0;  // long past: the clock is read at the 1024th node
    engine.searchRoot(6);
    EXPECT_TRUE(engine.search->stopped);
    EXPECT_LT(engine.search->nodes, 2048);
    EXPECT_EQ(engine.board->ply, 0);
    EXPECT_EQ(engine.board->hply, 0);
    EXPECT_TRUE(std::equal(std::begin(placement), std::end(placement), engine.board->piece));
    EXPECT_TRUE(engine.board->isConsistent());
    EXPECT_TRUE(engine.search->bestMove()->sameSquares(before));
}

// The input hook is asked only while input waits, at the clock's interval,
// and its answer decides whether the search goes on.
struct HookCalls {
    int calls = 0;
    bool stop = false;
    static bool answer(void* owner) {
        HookCalls& self = *static_cast<HookCalls*>(owner);
        ++self.calls;
        return self.stop;
    }
};

TEST(Search, TheInputHookIsAskedWhileInputWaitsAndMayStopTheSearch) {
    const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    Engine plain(fen);
    plain.searchRoot(4);

    std::atomic<bool> pending{false};
    HookCalls hook;
    Engine quiet(fen);
    quiet.search->setInputHook(&pending, &HookCalls::answer, &hook);
    quiet.searchRoot(4);
    EXPECT_EQ(hook.calls, 0);
    EXPECT_EQ(quiet.search->nodes, plain.search->nodes);

    pending = true;  // a line that does not stop the search, such as "isready"
    Engine answered(fen);
    answered.search->setInputHook(&pending, &HookCalls::answer, &hook);
    answered.searchRoot(4);
    EXPECT_EQ(hook.calls, plain.search->nodes / 1024);
    EXPECT_EQ(answered.search->nodes, plain.search->nodes);
    EXPECT_FALSE(answered.search->stopped);

    hook.stop = true;  // "stop"
    Engine stopped(fen);
    stopped.search->setInputHook(&pending, &HookCalls::answer, &hook);
    stopped.searchRoot(4);
    EXPECT_TRUE(stopped.search->stopped);
    EXPECT_LT(stopped.search->nodes, 2048);
    EXPECT_EQ(stopped.board->ply, 0);
    EXPECT_TRUE(stopped.board->isConsistent());
}

TEST(Quiescence, StandsPatOrSettlesTheCaptures) {
    // Nothing to capture: the evaluation, within the window.
    Engine quiet("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    const int eval = evaluate(*quiet.board);
    EXPECT_EQ(quiet.search->quiesce(-MATE_SCORE, MATE_SCORE), eval);
    EXPECT_EQ(quiet.search->quiesce(-MATE_SCORE, eval - 1), eval - 1) << "cut off at beta";
    EXPECT_EQ(quiet.search->nodes, 2);

    // White's queen can take a pawn defended by a pawn: the search at depth 1
    // sees the recapture and keeps the queen.
    Engine trap("4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1");
    trap.searchRoot(1);
    const Move best = *trap.search->bestMove();
    EXPECT_FALSE(best.from == D2 && best.to == D5);

    // A hanging queen is taken.
    Engine hanging("4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1");
    hanging.searchRoot(1);
    EXPECT_EQ(hanging.search->bestMove()->to, D5);
}

TEST(Quiescence, LeavesTheHistoryTableAlone) {
    Engine engine("4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1");
    engine.search->quiesce(-MATE_SCORE, MATE_SCORE);
    for (auto& row : engine.search->historyScores)
        for (int score : row) EXPECT_EQ(score, 0);
}

}  // namespace
}  // namespace kestrova
