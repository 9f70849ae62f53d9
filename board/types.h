// Shared codes and value records of the engine: colours, pieces, move flags,
// square names, and the Move and HistoryEntry records.
#pragma once

#include <cstdint>

namespace kestrova {

// Colours and pieces share the code 6 for an empty square.
constexpr int WHITE = 0;
constexpr int BLACK = 1;
constexpr int EMPTY = 6;

constexpr int PAWN = 0;
constexpr int KNIGHT = 1;
constexpr int BISHOP = 2;
constexpr int ROOK = 3;
constexpr int QUEEN = 4;
constexpr int KING = 5;

// Castling-rights bits of Board::castle.
constexpr int WHITE_KING_SIDE = 1;
constexpr int WHITE_QUEEN_SIDE = 2;
constexpr int BLACK_KING_SIDE = 4;
constexpr int BLACK_QUEEN_SIDE = 8;
constexpr int ALL_CASTLING = 15;

// Move flag bits. The generator produces exactly the combinations
// 0, 1, 2, 16, 17, 24, 21, 48 and 49.
constexpr int CAPTURE = 1;
constexpr int CASTLE = 2;
constexpr int EN_PASSANT = 4;
constexpr int DOUBLE_PUSH = 8;
constexpr int PAWN_MOVE = 16;
constexpr int PROMOTION = 32;

// Squares run from a8 (0) along the eighth rank to h8 (7), down to h1 (63):
// row 0 is the eighth rank, file 0 the a-file.
// clang-format off
enum Square : int {
    A8, B8, C8, D8, E8, F8, G8, H8,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A1, B1, C1, D1, E1, F1, G1, H1,
};
// clang-format on

constexpr int rowOf(int square) { return square >> 3; }
constexpr int fileOf(int square) { return square & 7; }

// Search depth limit: a node at this ply or deeper is a leaf.
constexpr int MAX_PLY = 64;
constexpr int LEAF_PLY = MAX_PLY - 1;

// One generated move. Only the move-stack copy ever has its score changed;
// everyone who keeps a move beyond its ply keeps a copy of the record. The
// squares, promotion and flags are bytes, so that a move is eight bytes: the
// generator writes every move and the move picker swaps them around.
struct Move {
    std::int8_t from = 0;
    std::int8_t to = 0;
    // KNIGHT .. QUEEN for a promotion; for castling the square of the rook
    // that castles, which names the move when the king takes its own rook;
    // 0 otherwise.
    std::int8_t promote = 0;
    std::int8_t bits = 0;
    int score = 0;  // ordering score

    // A real move never has from == to, so the zero record means "no move".
    constexpr bool isEmpty() const { return from == to; }
    constexpr bool sameSquares(const Move& other) const {
        return from == other.from && to == other.to;
    }
    // The same move: the same squares and, for a promotion, the same piece.
    constexpr bool sameMove(const Move& other) const { return sameSquares(other) && promote == other.promote; }
};
static_assert(sizeof(Move) == 8);

// The bit of a square in a set of squares held as 64 bits.
constexpr std::uint64_t squareBit(int square) { return std::uint64_t{1} << square; }

// What unmakeMove needs to take a move back. An entry fills one cache line,
// and its index becomes an address by a shift.
struct alignas(64) HistoryEntry {
    Move move;
    std::int8_t capture = EMPTY;       // piece that stood on move.to; EMPTY also for en passant
    std::int8_t castle = 0;            // rights before the move
    std::int8_t ep = -1;               // en-passant square before the move
    int fifty = 0;                     // fifty-move clock before the move
    std::uint64_t pawnKey = 0;         // pawn key before the move
    std::uint64_t key = 0;             // position key before the move
    std::uint64_t occupiedBy[2] = {};  // each colour's squares before the move
    int pieceMaterial[2] = {};         // and the sums of board/piece_values.h
    int pieceSquareSum[2] = {};
};
static_assert(sizeof(HistoryEntry) == 64, "a history entry outgrew its cache line");

}  // namespace kestrova
