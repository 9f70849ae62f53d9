// Leaf counts of the legal move tree against the published figures: the
// proof that generation, make, unmake and the legality test agree with the
// rules of chess.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "board/board.h"
#include "board/perft.h"
#include "tests/fixture.h"

namespace kestrova {
namespace {

constexpr std::string_view START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Castling both ways, en passant, promotions, pins: the usual stress position.
constexpr std::string_view KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// Rook and pawn ending with en passant captures that expose the king.
constexpr std::string_view ENDGAME = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
// Promotions with and without capture, and castling rights of one side only;
// the second text is the same position with the colours exchanged.
constexpr std::string_view PROMOTIONS = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
constexpr std::string_view PROMOTIONS_MIRRORED = "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1";
constexpr std::string_view DISCOVERED = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
// Nine queens and 218 legal moves, the most known for one position.
constexpr std::string_view MOST_MOVES = "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1";
// In check from the rook on a1 with the knight pinned by the bishop: only the
// king can move, and castling out of check is refused.
constexpr std::string_view PINNED_INTERPOSER = "4k3/8/8/8/1b6/8/3N4/r3K2R w K - 0 1";
// In check from the pawn that has just double-stepped: taking it en passant
// is one of the answers.
constexpr std::string_view EN_PASSANT_EVASION = "8/8/8/2k5/3Pp3/8/8/4K2Q b - d3 0 1";
// Double check from the rook and the knight: the rook on a4 could block the
// one and the bishop take the other, but only the king may move.
constexpr std::string_view DOUBLE_CHECK = "4r1k1/8/8/8/R7/3n4/8/4KB2 w - - 0 1";
// A rook pinned on its file and a bishop shielding its king from the queen.
constexpr std::string_view PINS = "3k4/3r4/8/b7/8/8/3R4/3KB2q b - - 0 1";
constexpr std::string_view MIDDLEGAME = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P3/P1NP1N1P/1PP1QPP1/R4RK1 w - - 0 10";

struct PerftCase {
    const char* name;
    std::string_view text;
    int depth;
    std::int64_t leaves;
};

std::string caseName(const testing::TestParamInfo<PerftCase>& row) {
    return std::string(row.param.name) + "Depth" + std::to_string(row.param.depth);
}

void expectLeaves(const PerftCase& c) {
    TestBoard board = boardAt(c.text);
    EXPECT_EQ(perft(*board, c.depth), c.leaves);
    EXPECT_EQ(board->ply, 0);
    EXPECT_EQ(board->hply, 0);
    EXPECT_TRUE(board->isConsistent());
}

class Perft : public testing::TestWithParam<PerftCase> {};

TEST_P(Perft, CountsTheLegalTree) { expectLeaves(GetParam()); }

const PerftCase PERFT_CASES[] = {
    {"Start", START, 1, 20},
    {"Start", START, 2, 400},
    {"Start", START, 3, 8902},
    {"Start", START, 4, 197281},
    {"Kiwipete", KIWIPETE, 1, 48},
    {"Kiwipete", KIWIPETE, 2, 2039},
    {"Kiwipete", KIWIPETE, 3, 97862},
    {"Endgame", ENDGAME, 1, 14},
    {"Endgame", ENDGAME, 2, 191},
    {"Endgame", ENDGAME, 3, 2812},
    {"Endgame", ENDGAME, 4, 43238},
    {"Promotions", PROMOTIONS, 1, 6},
    {"Promotions", PROMOTIONS, 2, 264},
    {"Promotions", PROMOTIONS, 3, 9467},
    {"PromotionsMirrored", PROMOTIONS_MIRRORED, 3, 9467},
    {"Discovered", DISCOVERED, 1, 44},
    {"Discovered", DISCOVERED, 2, 1486},
    {"Discovered", DISCOVERED, 3, 62379},
    {"Middlegame", MIDDLEGAME, 1, 48},
    {"Middlegame", MIDDLEGAME, 2, 1885},
    {"Middlegame", MIDDLEGAME, 3, 84956},
    {"MostMoves", MOST_MOVES, 1, 218},
    {"MostMoves", MOST_MOVES, 3, 19073},
    {"PinnedInterposer", PINNED_INTERPOSER, 1, 2},
    {"PinnedInterposer", PINNED_INTERPOSER, 4, 28352},
    {"EnPassantEvasion", EN_PASSANT_EVASION, 1, 9},
    {"EnPassantEvasion", EN_PASSANT_EVASION, 4, 24199},
    {"DoubleCheck", DOUBLE_CHECK, 1, 2},
    {"DoubleCheck", DOUBLE_CHECK, 4, 22065},
    {"Pins", PINS, 1, 31},
    {"Pins", PINS, 4, 80547},
};

INSTANTIATE_TEST_SUITE_P(Positions, Perft, testing::ValuesIn(PERFT_CASES), caseName);

// The deep rows: millions of leaves each, left out of the sanitizer run.
class PerftSlow : public testing::TestWithParam<PerftCase> {};

TEST_P(PerftSlow, CountsTheLegalTree) { expectLeaves(GetParam()); }

const PerftCase DEEP_PERFT_CASES[] = {
    {"Start", START, 5, 4865609},
    {"Start", START, 6, 119060324},
    {"Kiwipete", KIWIPETE, 4, 4085603},
    {"Endgame", ENDGAME, 5, 674624},
    {"Promotions", PROMOTIONS, 4, 422333},
    {"PromotionsMirrored", PROMOTIONS_MIRRORED, 4, 422333},
    {"Discovered", DISCOVERED, 4, 2103487},
    {"Middlegame", MIDDLEGAME, 4, 3197465},
};

INSTANTIATE_TEST_SUITE_P(Positions, PerftSlow, testing::ValuesIn(DEEP_PERFT_CASES), caseName);

}  // namespace
}  // namespace kestrova
