// The pawn key: one random number per colour and square, and a position's
// key the exclusive-or of the numbers of its pawns. Two placements of pawns
// share a key only by a chance of about one in 2^64, so the key names the
// pawn placement for the evaluation's pawn cache. Make and unmake keep it
// up to date; nothing in the search looks at it.
#pragma once

#include <cstdint>

namespace kestrova {

struct PawnKeyTable {
    std::uint64_t bySquare[2][64] = {};
};

// The numbers come from a fixed splitmix64 sequence, so every build and
// every run has the same keys.
constexpr PawnKeyTable buildPawnKeys() {
    PawnKeyTable table;
    std::uint64_t state = 0x6b657374726f7661;
    for (auto& colour : table.bySquare) {
        for (std::uint64_t& key : colour) {
            state += 0x9e3779b97f4a7c15;
            std::uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
            z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
            key = z ^ (z >> 31);
        }
    }
    return table;
}

inline constexpr PawnKeyTable pawnKeys = buildPawnKeys();

constexpr std::uint64_t pawnKeyOf(int colour, int square) { return pawnKeys.bySquare[colour][square]; }

}  // namespace kestrova
