// A draw by repetition is claimed only when the very same position has stood
// on the board four times: the same men on the same squares, the same side to
// move, the same castling rights and the same en-passant capture. Positions
// that only occupy the same squares are different positions.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/xboard_loop.h"
#include "tests/fixture.h"
#include "tests/engine_door.h"

namespace kestrova {
namespace {

constexpr std::string_view REPETITION = "1/2-1/2 {Draw by repetition}\n";
constexpr int NEVER = 0;

std::vector<std::string> repeated(const std::vector<std::string>& cycle, int times) {
    std::vector<std::string> moves;
    for (int i = 0; i < times; ++i) moves.insert(moves.end(), cycle.begin(), cycle.end());
    return moves;
}

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

struct ClaimCase {
    const char* name;
    const char* setup;  // a "setboard" line, or "new"
    std::vector<std::string> moves;
    // The half-moves (1 for the first) after which a claim comes, from the
    // first to the last; NEVER when there is none.
    int firstClaim;
    int lastClaim;
};

class RepetitionClaim : public testing::TestWithParam<ClaimCase> {};

// A move gets no reply unless the position it makes stands for the fourth time.
TEST_P(RepetitionClaim, ComesAfterTheFourthOccurrenceOnly) {
    const ClaimCase& c = GetParam();
    std::istringstream in;
    std::ostringstream out;
    XboardLoop loop(in, out);
    loop.handleLine(c.setup);
    loop.handleLine("force");
    ASSERT_EQ(out.str(), "");
    for (int i = 0; i < static_cast<int>(c.moves.size()); ++i) {
        const std::size_t before = out.str().size();
        loop.handleLine(c.moves[i]);
        const std::string reply = out.str().substr(before);
        const bool claimed = i + 1 >= c.firstClaim && i + 1 <= c.lastClaim;
        EXPECT_EQ(reply, claimed ? REPETITION : "") << "half-move " << i + 1 << " " << c.moves[i];
    }
    EXPECT_EQ(boardOf(loop).hply, static_cast<int>(c.moves.size())) << "every move was played";
}

const std::vector<std::string> WHITE_KNIGHT_FIRST = {"g1f3", "g8f6", "f3g1", "f6g8"};
const std::vector<std::string> BLACK_KNIGHT_FIRST = {"g8f6", "g1f3", "f6g8", "f3g1"};
const std::vector<std::string> KING_SIDE_ROOKS = {"h1g1", "h8g8", "g1h1", "g8h8"};
const std::vector<std::string> QUEEN_SIDE_ROOKS = {"a1b1", "a8b8", "b1a1", "b8a8"};

// The rows are laid out by hand, one field per line where that reads best.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Positions, RepetitionClaim,
    testing::Values(
        // King and rook of each side walk round and come back to the other's
        // square: the same squares are occupied every six half-moves, by
        // different men each time, and no position ever repeats.
        ClaimCase{"men_that_swapped_squares",
                  "setboard 3rk3/8/8/8/8/8/8/3RK3 w - - 0 1",
                  {"e1e2", "e8e7", "d1e1", "d8e8", "e2d1", "e7d8", "d1d2", "d8d7", "e1d1", "e8d8", "d2e1",
                   "d7e8", "e1e2", "e8e7", "d1e1", "d8e8", "e2d1", "e7d8"},
                  NEVER, NEVER},
        // Each rook cycle gives up a castling right and returns to the same
        // squares: the position without rights stands after half-moves 8, 12,
        // 16 and 20, the one with the rook on g1 without rights after 9, 13
        // and 17 only.
        ClaimCase{"castling_rights_given_up",
                  "setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
                  joined(joined(KING_SIDE_ROOKS, QUEEN_SIDE_ROOKS), repeated(KING_SIDE_ROOKS, 3)),
                  20, 20},
        // After d7d5 white's pawn on e5 may take en passant: that position is
        // not the one the knights come back to, which stands for the fourth
        // time after half-move 17, not 13. The three between repeat from 2.
        ClaimCase{"en_passant_capture_possible",
                  "setboard rnbqkbnr/pppppppp/8/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
                  joined({"d7d5"}, repeated(WHITE_KNIGHT_FIRST, 4)),
                  14, 17},
        // After e2e4 no black pawn can take en passant, so the position after
        // it is the one the knights come back to for the fourth time after
        // half-move 13; at 17 it stands for the fifth time.
        ClaimCase{"en_passant_capture_impossible", "new", joined({"e2e4"}, repeated(BLACK_KNIGHT_FIRST, 4)), 13,
                  16}),
    rowName<ClaimCase>);
// clang-format on

// The count takes the game's moves back and plays them again: everything
// make and unmake touch ends as found, the piece lists in their order, and the
// rights a king move gave up inside the window stay given up.
TEST(SameEarlierPositions, LeavesTheGameAsFound) {
    TestBoard board = boardAt("rnbqkbnr/pppppppp/8/4P3/8/8/PPPP1PPP/R3KBNR b KQkq - 0 1");
    ASSERT_TRUE(playMoves(*board, {"d7d5", "g1f3", "g8f6", "e1d1", "f6g8"}));
    ASSERT_EQ(board->fifty, 4);
    const Snapshot before = snapshotOf(*board, ListOrder::Exact);
    const Move last = board->history[board->hply - 1].move;

    EXPECT_EQ(board->sameEarlierPositions(), 0);
    EXPECT_EQ(snapshotOf(*board, ListOrder::Exact), before);
    EXPECT_TRUE(board->history[board->hply - 1].move.sameSquares(last));
    ASSERT_TRUE(playMove(*board, "d1e1"));
    EXPECT_EQ(board->castle, BLACK_KING_SIDE | BLACK_QUEEN_SIDE) << "a king back home has no rights back";
    EXPECT_EQ(board->sameEarlierPositions(), 0) << "the position with white's rights was another";
}

}  // namespace
}  // namespace kestrova
