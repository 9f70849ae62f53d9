// Constant board geometry: the padded 12x12 mailbox, square colours, and the
// ray, step and reach tables every move generator and attack test walks.
// Everything here is computed at compile time and shared by all boards, so no
// generator or attack test ever does edge arithmetic.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/types.h"

namespace kestrova {

// 12 columns x 12 rows with a border two cells wide: any knight offset added
// to an interior index stays inside the array, and the border reads -1.
constexpr std::array<int, 144> buildMailbox() {
    std::array<int, 144> cells{};
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            cells[12 * y + x] = (y >= 2 && y <= 9 && x >= 2 && x <= 9) ? 8 * (y - 2) + (x - 2) : -1;
    return cells;
}

constexpr std::array<int, 64> buildMailbox64() {
    std::array<int, 64> index{};
    for (int sq = 0; sq < 64; ++sq) index[sq] = 26 + 12 * (sq / 8) + sq % 8;
    return index;
}

constexpr std::array<int, 64> buildSquareColor() {
    std::array<int, 64> colors{};
    for (int sq = 0; sq < 64; ++sq) colors[sq] = (sq / 8 + sq % 8) % 2;
    return colors;
}

inline constexpr std::array<int, 144> mailbox = buildMailbox();
inline constexpr std::array<int, 64> mailbox64 = buildMailbox64();
// 0 for a light square (a8, h1), 1 for a dark one (a1, h8).
inline constexpr std::array<int, 64> squareColor = buildSquareColor();

// Direction and step order is the order in which moves are generated.
struct Offset {
    int mailboxOffset;
    int squareOffset;
};
inline constexpr Offset DIAGONAL_DIRECTIONS[4] = {{13, 9}, {11, 7}, {-13, -9}, {-11, -7}};
inline constexpr Offset STRAIGHT_DIRECTIONS[4] = {{12, 8}, {-12, -8}, {-1, -1}, {1, 1}};
inline constexpr Offset KNIGHT_OFFSETS[8] = {{14, 10}, {25, 17}, {-14, -10}, {-25, -17},
                                             {-10, -6}, {-23, -15}, {10, 6}, {23, 15}};
inline constexpr Offset KING_OFFSETS[8] = {{1, 1}, {-1, -1}, {12, 8}, {-12, -8},
                                           {13, 9}, {-13, -9}, {11, 7}, {-11, -7}};

// Every list ends at its first -1; slots after it hold 0 and are never read.
// Entries are bytes so that all tables together stay small in the cache.
using SquareEntry = std::int8_t;

struct Geometry {
    SquareEntry diagonalRays[64][4][8] = {};
    SquareEntry straightRays[64][4][8] = {};
    SquareEntry knightSteps[64][9] = {};
    SquareEntry kingSteps[64][9] = {};
    bool diagonalReach[64][64] = {};
    bool knightReach[64][64] = {};
    bool kingReach[64][64] = {};
    // For two squares on one rank, file or diagonal, the square offset of a
    // step from the first toward the second; 0 when they are not aligned.
    // It lets the attack test walk only the one line that can reach a target.
    SquareEntry lineStep[64][64] = {};
    // The ray from the first square that passes through the second: 0-3 index
    // diagonalRays, 4-7 index straightRays (minus 4); -1 when not aligned.
    SquareEntry lineRay[64][64] = {};
    // The squares of each ray as a set, bit n for square n, indexed as
    // lineRay: with the board's occupied squares, the first man on a ray is
    // its lowest or highest bit, and the squares between two aligned squares
    // are those of one's ray that the other's lacks.
    std::uint64_t raySquares[64][8] = {};
    // Indexed [colour][kind][square]: the squares a man of that colour and
    // kind attacks from the square on an empty board. The kind may also be
    // EMPTY, which attacks nothing, so any square can be looked up as it is.
    std::uint64_t reachSquares[2][7][64] = {};
};

constexpr void buildRay(int square, Offset direction, SquareEntry (&ray)[8]) {
    const int origin = mailbox64[square];
    int length = 0;
    for (int k = 1; mailbox[origin + k * direction.mailboxOffset] >= 0; ++k)
        ray[length++] = static_cast<SquareEntry>(square + k * direction.squareOffset);
    ray[length] = -1;
}

constexpr void buildSteps(int square, const Offset (&offsets)[8], SquareEntry (&steps)[9]) {
    const int origin = mailbox64[square];
    int length = 0;
    for (const Offset& offset : offsets)
        if (mailbox[origin + offset.mailboxOffset] >= 0)
            steps[length++] = static_cast<SquareEntry>(square + offset.squareOffset);
    steps[length] = -1;
}

// The squares of a ray or of a list of steps, ended by -1, as a set.
template <int N>
constexpr std::uint64_t squaresOf(const SquareEntry (&list)[N]) {
    std::uint64_t squares = 0;
    for (int i = 0; i < N && list[i] >= 0; ++i) squares |= std::uint64_t{1} << list[i];
    return squares;
}

constexpr void buildRays(Geometry& g) {
    for (int sq = 0; sq < 64; ++sq) {
        for (int d = 0; d < 4; ++d) {
            buildRay(sq, DIAGONAL_DIRECTIONS[d], g.diagonalRays[sq][d]);
            buildRay(sq, STRAIGHT_DIRECTIONS[d], g.straightRays[sq][d]);
            g.raySquares[sq][d] = squaresOf(g.diagonalRays[sq][d]);
            g.raySquares[sq][4 + d] = squaresOf(g.straightRays[sq][d]);
        }
        buildSteps(sq, KNIGHT_OFFSETS, g.knightSteps[sq]);
        buildSteps(sq, KING_OFFSETS, g.kingSteps[sq]);
    }
}

constexpr void buildReach(Geometry& g) {
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) g.lineRay[a][b] = -1;
        for (int i = 0; g.knightSteps[a][i] >= 0; ++i) g.knightReach[a][g.knightSteps[a][i]] = true;
        for (int i = 0; g.kingSteps[a][i] >= 0; ++i) g.kingReach[a][g.kingSteps[a][i]] = true;
        for (int d = 0; d < 4; ++d) {
            for (int i = 0; g.diagonalRays[a][d][i] >= 0; ++i) {
                g.diagonalReach[a][g.diagonalRays[a][d][i]] = true;
                g.lineStep[a][g.diagonalRays[a][d][i]] = static_cast<SquareEntry>(DIAGONAL_DIRECTIONS[d].squareOffset);
                g.lineRay[a][g.diagonalRays[a][d][i]] = static_cast<SquareEntry>(d);
            }
            for (int i = 0; g.straightRays[a][d][i] >= 0; ++i) {
                g.lineStep[a][g.straightRays[a][d][i]] = static_cast<SquareEntry>(STRAIGHT_DIRECTIONS[d].squareOffset);
                g.lineRay[a][g.straightRays[a][d][i]] = static_cast<SquareEntry>(4 + d);
            }
        }
    }
}

// A white pawn takes toward the eighth rank (lower square numbers), a black
// one toward the first.
constexpr void buildReachSquares(Geometry& g) {
    for (int sq = 0; sq < 64; ++sq) {
        const int file = sq % 8;
        for (int colour : {WHITE, BLACK}) {
            std::uint64_t(&reach)[7][64] = g.reachSquares[colour];
            const int ahead = colour == WHITE ? sq - 8 : sq + 8;
            if (ahead >= 0 && ahead < 64) {
                if (file != 0) reach[PAWN][sq] |= std::uint64_t{1} << (ahead - 1);
                if (file != 7) reach[PAWN][sq] |= std::uint64_t{1} << (ahead + 1);
            }
            const std::uint64_t* rays = g.raySquares[sq];
            reach[KNIGHT][sq] = squaresOf(g.knightSteps[sq]);
            reach[BISHOP][sq] = rays[0] | rays[1] | rays[2] | rays[3];
            reach[ROOK][sq] = rays[4] | rays[5] | rays[6] | rays[7];
            reach[QUEEN][sq] = reach[BISHOP][sq] | reach[ROOK][sq];
            reach[KING][sq] = squaresOf(g.kingSteps[sq]);
        }
    }
}

constexpr Geometry buildGeometry() {
    Geometry g;
    buildRays(g);
    buildReach(g);
    buildReachSquares(g);
    return g;
}

inline constexpr Geometry geometry = buildGeometry();

// Whether a ray (indexed as lineRay) runs toward higher square numbers, so
// that its nearest square is its lowest bit.
constexpr bool rayAscends(int ray) {
    return (ray < 4 ? DIAGONAL_DIRECTIONS[ray] : STRAIGHT_DIRECTIONS[ray - 4]).squareOffset > 0;
}

// The nearest of a ray's squares in a set that holds one or more of them.
constexpr int nearestOnRay(int ray, std::uint64_t squares) {
    return rayAscends(ray) ? std::countr_zero(squares) : 63 - std::countl_zero(squares);
}

}  // namespace kestrova
