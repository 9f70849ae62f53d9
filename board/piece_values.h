// What a knight, bishop, rook or queen on a square is worth to the
// evaluation: its material and, for knights and bishops, the square tables
// that both schemes share. Make and unmake keep each side's sum of these, so
// that the evaluation reads it instead of adding the pieces up; the other
// numbers of the evaluation are in eval/tables.h. Scores are hundredths of a
// pawn.
#pragma once

#include <array>

#include "board/types.h"

namespace kestrova {

// Material as the evaluation counts it, by piece code; the king counts
// nothing. Capture ordering keeps its own values (a queen is 900 there).
inline constexpr int MATERIAL_VALUE[6] = {100, 300, 300, 500, 1000, 0};

// Piece-square tables are indexed by square number, a8 = 0 ... h1 = 63, and
// written as a board diagram: rank 8 on top, the a-file on the left.
using SquareTable = std::array<int, 64>;

// clang-format off

// Knights, both colours and both schemes: the centre good, the rim bad.
inline constexpr SquareTable KNIGHT_PST = {
    -15, -10, -10, -10, -10, -10, -10, -15,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -15, -10, -10, -10, -10, -10, -10, -15,
};

// Bishops, both colours and both schemes: off the back rank, on the long
// diagonals.
inline constexpr SquareTable BISHOP_PST = {
     -5, -10, -10, -10, -10, -10, -10,  -5,
     -5,   2,   1,   2,   2,   1,   2,  -5,
     -5,   1,   0,   3,   3,   0,   1,  -5,
     -5,   0,   3,   0,   0,   3,   0,  -5,
     -5,   0,   3,   0,   0,   3,   0,  -5,
     -5,   1,   0,   3,   3,   0,   1,  -5,
     -5,   2,   1,   2,   2,   1,   2,  -5,
     -5, -10, -10, -10, -10, -10, -10,  -5,
};

// clang-format on

// Per piece kind and square: material plus square value for knights and
// bishops, material for rooks and queens, nothing for pawns (the pawn terms
// are kept per pawn placement) and kings.
constexpr std::array<SquareTable, 6> buildPieceSquareValues() {
    std::array<SquareTable, 6> values{};
    for (int sq = 0; sq < 64; ++sq) {
        values[KNIGHT][sq] = MATERIAL_VALUE[KNIGHT] + KNIGHT_PST[sq];
        values[BISHOP][sq] = MATERIAL_VALUE[BISHOP] + BISHOP_PST[sq];
        values[ROOK][sq] = MATERIAL_VALUE[ROOK];
        values[QUEEN][sq] = MATERIAL_VALUE[QUEEN];
    }
    return values;
}
inline constexpr std::array<SquareTable, 6> PIECE_SQUARE_VALUE = buildPieceSquareValues();

// Material of a knight, bishop, rook or queen; nothing for pawns and kings.
inline constexpr int PIECE_MATERIAL[6] = {
    0, MATERIAL_VALUE[KNIGHT], MATERIAL_VALUE[BISHOP], MATERIAL_VALUE[ROOK], MATERIAL_VALUE[QUEEN], 0};

}  // namespace kestrova
