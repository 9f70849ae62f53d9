// The position key: one random number per colour, piece and square, one for
// black to move, one per set of castling rights and one per en-passant file,
// and a position's key the exclusive-or of the numbers that describe it. Two
// positions share a key only by a chance of about one in 2^64, so the key
// names the position for the search's transposition table. Make and unmake
// keep it up to date beside the pawn key.
#pragma once

#include <cstdint>

namespace kestrova {

struct ZobristTable {
    std::uint64_t men[2][6][64] = {};
    std::uint64_t blackToMove = 0;
    // By the whole set of rights (the four bits of Board::castle), so that a
    // move changing several rights at once changes the key by one number.
    std::uint64_t castling[16] = {};
    std::uint64_t enPassantFile[8] = {};
};

// A fixed splitmix64 sequence, seeded apart from the pawn key's, so that
// every build and every run has the same keys.
constexpr ZobristTable buildZobristKeys() {
    ZobristTable table;
    std::uint64_t state = 0x706f736974696f6e;
    const auto next = [&state] {
        state += 0x9e3779b97f4a7c15;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return z ^ (z >> 31);
    };
    for (auto& colour : table.men)
        for (auto& kind : colour)
            for (std::uint64_t& key : kind) key = next();
    table.blackToMove = next();
    // No rights at all adds nothing, as no men add nothing.
    for (int rights = 1; rights < 16; ++rights) table.castling[rights] = next();
    for (std::uint64_t& key : table.enPassantFile) key = next();
    return table;
}

inline constexpr ZobristTable zobristKeys = buildZobristKeys();

constexpr std::uint64_t manKey(int colour, int kind, int square) { return zobristKeys.men[colour][kind][square]; }

}  // namespace kestrova
