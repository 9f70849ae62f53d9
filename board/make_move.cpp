// Playing a move on the board in place, with the legality test, and taking
// it back exactly.
#include <bit>
#include <cassert>

#include "board/board.h"
#include "board/geometry.h"
#include "board/pawn_key.h"
#include "board/piece_values.h"
#include "board/zobrist.h"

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

// Whether the move leaves the mover's own king safe, decided before the move
// where the position allows it:
// - castling: not out of check, through empty squares, across and onto
//   squares the opponent does not attack (the rook's move cannot change that);
// - any other king move: its square must not be attacked once the king has
//   left its own, so that a slider cannot attack it through that square;
// - any other move: out of check it must take the one checking man or step
//   between it and the king, and a piece pinned to the king may not leave the
//   line of the pin.
// En passant (two pieces leave their squares) is played and tested after the
// move.
Board::Verdict Board::judge(const Move& m) {
    const int x = xside;
    if (m.bits & CASTLE) {
        const CastlingPath path = castlingPath(m.to);
        if (sideToMoveInCheck()) return Verdict::ILLEGAL;
        for (int i = 0; i < path.emptyCount; ++i)
            if (color[path.emptySquares[i]] != EMPTY) return Verdict::ILLEGAL;
        const bool crossesAttack = isAttacked(x, path.safeSquares[0]) || isAttacked(x, path.safeSquares[1]);
        return crossesAttack ? Verdict::ILLEGAL : Verdict::LEGAL;
    }
    if (piece[m.from] == KING) {
        occupied &= ~squareBit(m.from);
        const bool attacked = isAttacked(x, m.to);
        occupied |= squareBit(m.from);
        return attacked ? Verdict::ILLEGAL : Verdict::LEGAL;
    }
    if (m.bits & EN_PASSANT) return Verdict::PLAY_TO_SEE;
    const int king = pieceLists.kingSquare(side);
    if (sideToMoveInCheck() && !answersCheck(king, m.to)) return Verdict::ILLEGAL;
    return leavesPin(king, m.from, m.to) ? Verdict::ILLEGAL : Verdict::LEGAL;
}

// For a move of a piece other than the king while in check: whether it lands
// on the checking man or between it and the king. Against two checkers only
// the king can move.
bool Board::answersCheck(int king, int to) {
    const std::uint64_t checking = checkers();
    if (checking & (checking - 1)) return false;
    const int checker = std::countr_zero(checking);
    if (to == checker) return true;
    const int ray = geometry.lineRay[king][checker];
    if (ray < 0) return false;
    const std::uint64_t between = geometry.raySquares[king][ray] & ~geometry.raySquares[checker][ray];
    return (between & squareBit(to)) != 0;
}

bool Board::makeMove(const Move& m) {
    // A king is never captured in a game; only a side switched by hand while
    // the other king stands in check could try, and losing a king would leave
    // the piece lists without one.
    if (piece[m.to] == KING) return false;
    const Verdict verdict = judge(m);
    if (verdict == Verdict::ILLEGAL) {
        keepListOrderOfRefusedMove(m);
        return false;
    }
    play(m);
    if (verdict == Verdict::PLAY_TO_SEE && inCheck(xside)) {
        unmakeMove();
        return false;
    }
    assert(isConsistent());
    return true;
}

// Illegal moves were once refused only after being played and taken back,
// which leaves a taken piece, and a promoting pawn, at the end of its piece
// list. Generation follows list order, and the order decides between equally
// scored moves, so a refused move still moves those entries: the search
// then visits exactly the positions it always has.
void Board::keepListOrderOfRefusedMove(const Move& m) {
    if (m.bits & CAPTURE) pieceLists.moveToEnd(xside, piece[m.to], m.to);
    if (m.bits & PROMOTION) pieceLists.moveToEnd(side, PAWN, m.from);
}

bool Board::isLegal(const Move& m) {
    if (piece[m.to] == KING) return false;
    const Verdict verdict = judge(m);
    if (verdict != Verdict::PLAY_TO_SEE) return verdict == Verdict::LEGAL;
    play(m);
    const bool legal = !inCheck(xside);
    unmakeMove();
    return legal;
}

void Board::play(const Move& m) {
    const int s = side;
    const int x = xside;
    const int movingPiece = piece[m.from];
    const int captured = piece[m.to];

    HistoryEntry& entry = history[hply];
    entry.move = m;
    entry.capture = captured;
    entry.castle = castle;
    entry.ep = ep;
    entry.fifty = fifty;
    entry.pawnKey = pawnKey;
    entry.key = key;
    entry.occupiedBy[WHITE] = occupiedBy[WHITE];
    entry.occupiedBy[BLACK] = occupiedBy[BLACK];
    entry.pieceMaterial[WHITE] = pieceMaterial[WHITE];
    entry.pieceMaterial[BLACK] = pieceMaterial[BLACK];
    entry.pieceSquareSum[WHITE] = pieceSquareSum[WHITE];
    entry.pieceSquareSum[BLACK] = pieceSquareSum[BLACK];
    ++ply;
    ++hply;
    forgetCheck();

    // The key loses what changes: the en-passant capture (rare, so worked
    // out only when there is a square), the side to move, the rights and
    // the men that move or are taken, each added back as it ends up.
    key ^= zobristKeys.blackToMove;
    if (ep >= 0 && enPassantCapturable()) key ^= zobristKeys.enPassantFile[fileOf(ep)];
    key ^= manKey(s, movingPiece, m.from) ^ manKey(s, (m.bits & PROMOTION) ? m.promote : movingPiece, m.to);
    if (captured != EMPTY) key ^= manKey(x, captured, m.to);

    if (m.bits & CASTLE) {
        const CastlingPath path = castlingPath(m.to);
        key ^= manKey(s, ROOK, path.rookFrom) ^ manKey(s, ROOK, path.rookTo);
        (s == WHITE ? whiteCastled : blackCastled) = true;
        pieceLists.relocate(s, ROOK, path.rookFrom, path.rookTo);
        color[path.rookTo] = s;
        piece[path.rookTo] = ROOK;
        color[path.rookFrom] = piece[path.rookFrom] = EMPTY;
        occupiedBy[s] ^= squareBit(path.rookFrom) | squareBit(path.rookTo);
    }

    // Most moves keep every right: the key changes only with them.
    if (const int rights = castle & castleMask[m.from] & castleMask[m.to]; rights != castle) {
        key ^= zobristKeys.castling[castle] ^ zobristKeys.castling[rights];
        castle = rights;
    }
    ep = (m.bits & DOUBLE_PUSH) ? (s == WHITE ? m.to + 8 : m.to - 8) : -1;
    fifty = (m.bits & (CAPTURE | PAWN_MOVE)) ? 0 : fifty + 1;

    if (movingPiece == PAWN) {
        pawnKey ^= pawnKeyOf(s, m.from);
        if (!(m.bits & PROMOTION)) pawnKey ^= pawnKeyOf(s, m.to);
    }
    if (captured == PAWN) pawnKey ^= pawnKeyOf(x, m.to);

    if (captured != EMPTY) {
        pieceLists.remove(x, captured, m.to);
        pieceMaterial[x] -= PIECE_MATERIAL[captured];
        pieceSquareSum[x] -= PIECE_SQUARE_VALUE[captured][m.to];
    }
    color[m.to] = s;
    if (m.bits & PROMOTION) {
        pieceLists.remove(s, PAWN, m.from);
        pieceLists.add(s, m.promote, m.to);
        piece[m.to] = m.promote;
        pieceMaterial[s] += PIECE_MATERIAL[m.promote];
        pieceSquareSum[s] += PIECE_SQUARE_VALUE[m.promote][m.to];
    } else {
        pieceLists.relocate(s, movingPiece, m.from, m.to);
        piece[m.to] = movingPiece;
        pieceSquareSum[s] += PIECE_SQUARE_VALUE[movingPiece][m.to] - PIECE_SQUARE_VALUE[movingPiece][m.from];
    }
    color[m.from] = piece[m.from] = EMPTY;
    occupiedBy[s] ^= squareBit(m.from) | squareBit(m.to);
    occupiedBy[x] &= ~squareBit(m.to);

    if (m.bits & EN_PASSANT) {
        const int taken = s == WHITE ? m.to + 8 : m.to - 8;
        occupiedBy[x] &= ~squareBit(taken);
        pieceLists.remove(x, PAWN, taken);
        pawnKey ^= pawnKeyOf(x, taken);
        key ^= manKey(x, PAWN, taken);
        color[taken] = piece[taken] = EMPTY;
    }

    occupied = occupiedBy[WHITE] | occupiedBy[BLACK];
    side = x;
    xside = s;
    if (ep >= 0 && enPassantCapturable()) key ^= zobristKeys.enPassantFile[fileOf(ep)];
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
    pawnKey = entry.pawnKey;
    key = entry.key;
    occupiedBy[WHITE] = entry.occupiedBy[WHITE];
    occupiedBy[BLACK] = entry.occupiedBy[BLACK];
    occupied = occupiedBy[WHITE] | occupiedBy[BLACK];
    pieceMaterial[WHITE] = entry.pieceMaterial[WHITE];
    pieceMaterial[BLACK] = entry.pieceMaterial[BLACK];
    pieceSquareSum[WHITE] = entry.pieceSquareSum[WHITE];
    pieceSquareSum[BLACK] = entry.pieceSquareSum[BLACK];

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

bool Board::tryMove(const Move& move) {
    if (!makeMove(move)) return false;
    unmakeMove();
    return true;
}

}  // namespace kestrova
