// Playing a move on the board in place, with the legality test, and taking
// it back exactly.
#include <cassert>

#include "board/board.h"

namespace kestrova {

namespace {

// A move from or to one of these squares clears every right that depends on
// the king or rook that started there.
// clang-format off
constexpr int castleMask[64] = {
     7, 15, 15, 15,  3, 15, 15, 11,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    13, 15, 15, 15, 12, 15, 15, 14,
};
// clang-format on

// Castling by the king's destination: the squares between king and rook that
// must be empty, the two squares the king crosses or lands on that must not be
// attacked, and the rook's move.
struct CastlingPath {
    int emptySquares[3];
    int emptyCount;
    int safeSquares[2];
    int rookFrom;
    int rookTo;
};

constexpr CastlingPath castlingPath(int kingTo) {
    switch (kingTo) {
        case G1: return {{F1, G1, 0}, 2, {F1, G1}, H1, F1};
        case C1: return {{B1, C1, D1}, 3, {C1, D1}, A1, D1};
        case G8: return {{F8, G8, 0}, 2, {F8, G8}, H8, F8};
        default: return {{B8, C8, D8}, 3, {C8, D8}, A8, D8};
    }
}

}  // namespace

bool Board::makeMove(const Move& m) {
    const int s = side;
    const int x = xside;
    const int movingPiece = piece[m.from];
    const int captured = piece[m.to];

    // A king is never captured in a game; only a side switched by hand while
    // the other king stands in check could try, and losing a king would leave
    // the piece lists without one.
    if (captured == KING) return false;

    if (m.bits & CASTLE) {
        const CastlingPath path = castlingPath(m.to);
        if (sideToMoveInCheck()) return false;
        for (int i = 0; i < path.emptyCount; ++i)
            if (color[path.emptySquares[i]] != EMPTY) return false;
        if (isAttacked(x, path.safeSquares[0]) || isAttacked(x, path.safeSquares[1])) return false;
        (s == WHITE ? whiteCastled : blackCastled) = true;
        pieceLists.relocate(s, ROOK, path.rookFrom, path.rookTo);
        color[path.rookTo] = color[path.rookFrom];
        piece[path.rookTo] = piece[path.rookFrom];
        color[path.rookFrom] = piece[path.rookFrom] = EMPTY;
    }

    HistoryEntry& entry = history[hply];
    entry.move = m;
    entry.capture = captured;
    entry.castle = castle;
    entry.ep = ep;
    entry.fifty = fifty;
    // Whether the king was in check is known only before the move.
    const bool fullTest = movingPiece == KING || (m.bits & EN_PASSANT) || sideToMoveInCheck();
    ++ply;
    ++hply;
    checkAtPly[ply] = UNKNOWN;

    castle &= castleMask[m.from] & castleMask[m.to];
    ep = (m.bits & DOUBLE_PUSH) ? (s == WHITE ? m.to + 8 : m.to - 8) : -1;
    fifty = (m.bits & (CAPTURE | PAWN_MOVE)) ? 0 : fifty + 1;

    if (captured != EMPTY) pieceLists.remove(x, captured, m.to);
    color[m.to] = s;
    if (m.bits & PROMOTION) {
        pieceLists.remove(s, PAWN, m.from);
        pieceLists.add(s, m.promote, m.to);
        piece[m.to] = m.promote;
    } else {
        pieceLists.relocate(s, movingPiece, m.from, m.to);
        piece[m.to] = movingPiece;
    }
    color[m.from] = piece[m.from] = EMPTY;

    if (m.bits & EN_PASSANT) {
        const int taken = s == WHITE ? m.to + 8 : m.to - 8;
        pieceLists.remove(x, piece[taken], taken);
        color[taken] = piece[taken] = EMPTY;
    }

    side = x;
    xside = s;

    // A king that was not in check and did not move can only have been
    // exposed along the line through the square its piece left.
    const int king = pieceLists.kingSquare(s);
    if (fullTest ? isAttacked(x, king) : exposesKing(king, m.from)) {
        unmakeMove();
        return false;
    }
    assert(isConsistent());
    return true;
}

void Board::unmakeMove() {
    side ^= 1;
    xside ^= 1;
    const int s = side;
    const int x = xside;
    --ply;
    --hply;

    const HistoryEntry& entry = history[hply];
    const Move& m = entry.move;
    castle = entry.castle;
    ep = entry.ep;
    fifty = entry.fifty;

    color[m.from] = s;
    if (m.bits & PROMOTION) {
        pieceLists.add(s, PAWN, m.from);
        pieceLists.remove(s, m.promote, m.to);
        piece[m.from] = PAWN;
    } else {
        const int moved = piece[m.to];
        pieceLists.relocate(s, moved, m.to, m.from);
        piece[m.from] = moved;
    }

    if (entry.capture == EMPTY) {
        color[m.to] = piece[m.to] = EMPTY;
    } else {
        pieceLists.add(x, entry.capture, m.to);
        color[m.to] = x;
        piece[m.to] = entry.capture;
    }

    if (m.bits & CASTLE) {
        const CastlingPath path = castlingPath(m.to);
        (s == WHITE ? whiteCastled : blackCastled) = false;
        pieceLists.relocate(s, ROOK, path.rookTo, path.rookFrom);
        color[path.rookFrom] = s;
        piece[path.rookFrom] = ROOK;
        color[path.rookTo] = piece[path.rookTo] = EMPTY;
    }

    if (m.bits & EN_PASSANT) {
        const int taken = s == WHITE ? m.to + 8 : m.to - 8;
        pieceLists.add(x, PAWN, taken);
        color[taken] = x;
        piece[taken] = PAWN;
    }
    assert(isConsistent());
}

bool Board::playGameMove(const Move& move) {
    if (!makeMove(move)) return false;
    ply = 0;
    forgetCheck();
    return true;
}

// The move taken back was played from the root, so it is undone as the move
// of ply 1, and the board stands at ply 0 throughout.
void Board::takeBackGameMove() {
    ply = 1;
    unmakeMove();
    forgetCheck();
}

}  // namespace kestrova
