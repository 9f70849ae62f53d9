// Castling as data: per right, where its king and rook start and end, the
// squares that must be empty and the squares the king must not cross under
// attack. Standard chess is one set of these rules and Chess960 any other, so
// the generator and make/unmake never ask which variant is played.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace kestrova {

// The rights in the order of their bits: white's king side, white's queen
// side, black's king side, black's queen side.
constexpr int CASTLING_RIGHTS = 4;
constexpr int rightBit(int index) { return 1 << index; }
constexpr int rightIndex(int colour, bool kingSide) { return 2 * colour + (kingSide ? 0 : 1); }

struct CastlingRule {
    int kingFrom = E1;
    int kingTo = G1;  // the g- or c-file of the first rank
    int rookFrom = H1;
    int rookTo = F1;  // the f- or d-file
    // The to-square of the generated move. Where the king stands on the
    // e-file and the rook in the corner it is the king's target (e1g1), as
    // standard chess writes it; otherwise the rook's square, since the king
    // may not move at all or may have a plain move to its target too.
    int moveTo = G1;
    // Every square the king or the rook passes or lands on, except the two
    // squares they start on.
    std::uint64_t mustBeEmpty = 0;
    // The squares the king crosses or lands on after leaving its own, none
    // of which the opponent may attack.
    std::uint64_t kingCrosses = 0;
    // A rook off the corner may shield the king's target along the first
    // rank from behind; the move is then played to see that the king is safe.
    bool rookMayShield = false;
};

// The squares from `from` to `to` along one rank, both included.
constexpr std::uint64_t rankSpan(int from, int to) {
    std::uint64_t squares = 0;
    for (int sq = from < to ? from : to; sq <= (from < to ? to : from); ++sq) squares |= squareBit(sq);
    return squares;
}

constexpr CastlingRule castlingRule(int colour, bool kingSide, int kingFrom, int rookFrom) {
    const int backRank = colour == WHITE ? A1 : A8;
    CastlingRule rule;
    rule.kingFrom = kingFrom;
    rule.rookFrom = rookFrom;
    rule.kingTo = backRank + (kingSide ? 6 : 2);
    rule.rookTo = backRank + (kingSide ? 5 : 3);
    const bool standardHome = fileOf(kingFrom) == 4 && fileOf(rookFrom) == (kingSide ? 7 : 0);
    rule.moveTo = standardHome ? rule.kingTo : rookFrom;
    const std::uint64_t starts = squareBit(kingFrom) | squareBit(rookFrom);
    rule.mustBeEmpty = (rankSpan(kingFrom, rule.kingTo) | rankSpan(rookFrom, rule.rookTo)) & ~starts;
    rule.kingCrosses = rankSpan(kingFrom, rule.kingTo) & ~squareBit(kingFrom);
    rule.rookMayShield = fileOf(rookFrom) != 0 && fileOf(rookFrom) != 7;
    return rule;
}

// The four rules of standard chess: kings on e1 and e8, rooks in the corners.
struct CastlingRules {
    CastlingRule byRight[CASTLING_RIGHTS] = {
        castlingRule(WHITE, true, E1, H1),
        castlingRule(WHITE, false, E1, A1),
        castlingRule(BLACK, true, E8, H8),
        castlingRule(BLACK, false, E8, A8),
    };
    // Per square, the rights a move from or to it keeps: one that moves a
    // castling king or rook, or takes the rook, clears the rights that
    // depend on it.
    int keptByMoveOn[64] = {};

    constexpr CastlingRules() { updateKeptRights(); }

    constexpr void updateKeptRights() {
        for (int& kept : keptByMoveOn) kept = ALL_CASTLING;
        for (int i = 0; i < CASTLING_RIGHTS; ++i) {
            keptByMoveOn[byRight[i].kingFrom] &= ~rightBit(i);
            keptByMoveOn[byRight[i].rookFrom] &= ~rightBit(i);
        }
    }

    // The rule a generated castling move follows: its colour's rule on the
    // side of the king its rook stands.
    constexpr const CastlingRule& of(int colour, const Move& move) const {
        return byRight[rightIndex(colour, fileOf(move.promote) > fileOf(move.from))];
    }
};

}  // namespace kestrova
