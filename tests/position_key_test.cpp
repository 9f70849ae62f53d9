// The position key: kept by make and unmake equal to the key worked out from
// scratch, the same for the same position however it was reached, and
// different where the position differs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "board/board.h"
#include "tests/fixture.h"

namespace kestrova {
namespace {

// Every node of a perft, the leaves included: the key after each move and
// after each move taken back. Returns the nodes visited.
std::int64_t walkComparingKeys(Board& board, int depth) {
    EXPECT_EQ(board.key, board.keyFromScratch()) << "at ply " << board.ply;
    if (depth == 0) return 1;
    board.generateMoves();
    std::int64_t nodes = 1;
    for (int i = board.firstMoveOfPly(); i < board.endOfPly(); ++i) {
        const std::uint64_t before = board.key;
        if (!board.makeMove(board.moveStack[i])) continue;
        nodes += walkComparingKeys(board, depth - 1);
        board.unmakeMove();
        EXPECT_EQ(board.key, before);
    }
    return nodes;
}

struct WalkCase {
    const char* name;
    std::string_view text;
    int depth;
};

class KeyWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(KeyWalk, IncrementalKeyEqualsTheKeyFromScratchAtEveryNode) {
    TestBoard board = boardAt(GetParam().text);
    EXPECT_GT(walkComparingKeys(*board, GetParam().depth), 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, KeyWalk,
    testing::Values(
        // Castling both ways for both sides, en passant, rights lost by rook captures.
        WalkCase{"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
        // Promotions with and without capture, a capture of a rook at home.
        WalkCase{"Promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4},
        // Double steps beside enemy pawns, en passant that exposes a king.
        WalkCase{"EnPassant", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5},
        WalkCase{"EnPassantSetUp", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 4},
        // Double steps on the a- and h-files where the enemy pawn one square
        // along in numbering stands on the far edge of the next rank (a2-a4
        // with h5, a7-a5 with h6, h2-h4 with a3, h7-h5 with a4): no pawn
        // beside them, no en-passant capture.
        WalkCase{"DoubleStepsOnTheAFile", "4k3/p7/7P/7p/8/8/P7/4K3 w - - 0 1", 5},
        WalkCase{"DoubleStepsOnTheHFile", "4k3/7p/8/8/P7/p7/7P/4K3 w - - 0 1", 5}),
    [](const testing::TestParamInfo<WalkCase>& row) { return row.param.name; });

std::uint64_t keyAfter(std::string_view fen, std::initializer_list<std::string_view> moves) {
    TestBoard board = boardAt(fen);
    EXPECT_TRUE(playMoves(*board, moves));
    return board->key;
}

constexpr std::string_view START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The same position by two orders of moves, and by a text, has one key; an
// en-passant square no pawn can take on makes no other position.
TEST(PositionKey, SamePositionSameKey) {
    EXPECT_EQ(keyAfter(START, {"g1f3", "g8f6", "b1c3", "b8c6"}), keyAfter(START, {"b1c3", "b8c6", "g1f3", "g8f6"}));
    EXPECT_EQ(keyAfter(START, {"e2e4"}), boardAt("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1")->key);
    // Knights out and back: the start position again, as far as the key goes.
    EXPECT_EQ(keyAfter(START, {"g1f3", "g8f6", "f3g1", "f6g8"}), boardAt(START)->key);
}

// A double step on an edge file, where the square one along in numbering is
// the far edge of the next rank and holds an enemy pawn: no pawn stands
// beside it, and the position is the one without an en-passant square.
TEST(PositionKey, DoubleStepOnAnEdgeFileMakesNoOtherPosition) {
    struct Step {
        std::string_view before, move, after;
    };
    for (const Step& step : {
             Step{"4k3/p7/7P/7p/8/8/P7/4K3 w - - 0 1", "a2a4", "4k3/p7/7P/7p/P7/8/8/4K3 b - - 0 1"},
             Step{"4k3/p7/7P/7p/8/8/P7/4K3 b - - 0 1", "a7a5", "4k3/8/7P/p6p/8/8/P7/4K3 w - - 0 2"},
             Step{"4k3/7p/8/8/P7/p7/7P/4K3 w - - 0 1", "h2h4", "4k3/7p/8/8/P6P/p7/8/4K3 b - - 0 1"},
             Step{"4k3/7p/8/8/P7/p7/7P/4K3 b - - 0 1", "h7h5", "4k3/8/8/7p/P7/p7/7P/4K3 w - - 0 2"},
         })
        EXPECT_EQ(keyAfter(step.before, {step.move}), boardAt(step.after)->key) << step.before << " " << step.move;
}

// The side to move, each castling right and a capturable en-passant square
// each make another position.
TEST(PositionKey, DifferentPositionsDifferentKeys) {
    const std::uint64_t base = boardAt("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1")->key;
    for (std::string_view other : {
             "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq - 0 1",  // no en-passant capture
             "r3k2r/8/8/3pP3/8/8/8/R3K2R w Kkq d6 0 1",
             "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQq d6 0 1",
             "r3k2r/8/8/3pP3/8/8/8/R3K2R b KQkq - 0 1",
         })
        EXPECT_NE(boardAt(other)->key, base) << other;
    // The double step just played, with a pawn beside it to take it: the
    // position with that capture, not the one without.
    const std::uint64_t stepped = keyAfter("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", {"d7d5"});
    EXPECT_EQ(stepped, boardAt("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2")->key);
    EXPECT_NE(stepped, boardAt("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 2")->key);
}

}  // namespace
}  // namespace kestrova
