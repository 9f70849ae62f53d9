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

// Whether the move leaves the mover's own king safe, decided before the move
// where the position allows it:
// - castling: not out of check, through empty squares, across and onto
//   squares the opponent does not attack; a rook in its corner cannot change
//   that, a rook off it may have shielded the king's target, and the move is
//   then played to see;
// - any other king move: its square must not be attacked once the king has
//   left its own, so that a slider cannot attack it through that square;
// - any other move: out of check it must take the one checking man or step
//   between it and the king, and a piece pinned to the king may not leave the
//   line of the pin.
// En passant (two pieces leave their squares) is played and tested after the
// move.
Board::Verdict Board::judge(const Move& m) {
    const int x = xside;
    if (m.bits & CASTLE) return judgeCastling(m);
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

// Castling is rare among the moves tried, so it is judged, played and taken
// back out of line: the search inlines make and unmake, and keeps the common
// moves' code the smaller for it.
[[gnu::noinline]] Board::Verdict Board::judgeCastling(const Move& m) {
    const CastlingRule& rule = castling.of(side, m);
    if (sideToMoveInCheck() || (occupied & rule.mustBeEmpty) != 0) return Verdict::ILLEGAL;
    for (std::uint64_t crossed = rule.kingCrosses; crossed != 0; crossed &= crossed - 1)
        if (isAttacked(xside, std::countr_zero(crossed))) return Verdict::ILLEGAL;
    return rule.rookMayShield ? Verdict::PLAY_TO_SEE : Verdict::LEGAL;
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
    if (verdict == Verdict::PLAY_TO_SEE && !keptWithKingSafe()) return false;
    assert(isConsistent());
    return true;
}

// A move played to see (en passant, a castling whose rook may have shielded
// the king) is taken back when it left the mover's king attacked. Rare, so
// out of line, with its own copy of unmake.
[[gnu::noinline]] bool Board::keptWithKingSafe() {
    if (!inCheck(xside)) return true;
    unmakeMove();
    return false;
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

    // The key is worked out in a local, stored once at the end: it loses the
    // side to move and the en-passant capture of the position left (rare, so
    // worked out only when there is a square), then changes beside each of
    // the updates below for the rights and the men that move or are taken.
    std::uint64_t newKey = key ^ zobristKeys.blackToMove;
    if (ep >= 0 && enPassantCapturable()) newKey ^= zobristKeys.enPassantFile[fileOf(ep)];

    if (m.bits & CASTLE) {
        castleKingAndRook(m, newKey);
        return;
    }

    // Most moves keep every right: the key changes only with them.
    if (const int rights = castle & castling.keptByMoveOn[m.from] & castling.keptByMoveOn[m.to]; rights != castle) {
        newKey ^= zobristKeys.castling[castle] ^ zobristKeys.castling[rights];
        castle = rights;
    }
    ep = -1;
    if (m.bits & DOUBLE_PUSH) {
        ep = s == WHITE ? m.to + 8 : m.to - 8;
        // The squares beside the pawn's new one are those a taker stands on;
        // this move changes neither.
        if (pawnBeside(x, m.to)) newKey ^= zobristKeys.enPassantFile[fileOf(m.to)];
    }
    fifty = (m.bits & (CAPTURE | PAWN_MOVE)) ? 0 : fifty + 1;

    if (captured != EMPTY) {
        if (captured == PAWN) pawnKey ^= pawnKeyOf(x, m.to);
        newKey ^= manKey(x, captured, m.to);
        pieceLists.remove(x, captured, m.to);
        pieceMaterial[x] -= PIECE_MATERIAL[captured];
        pieceSquareSum[x] -= PIECE_SQUARE_VALUE[captured][m.to];
    }
    color[m.to] = s;
    const std::uint64_t* moverKeys = zobristKeys.men[s][movingPiece];
    if (m.bits & PROMOTION) {
        newKey ^= promote(m);
    } else {
        if (movingPiece == PAWN) pawnKey ^= pawnKeyOf(s, m.from) ^ pawnKeyOf(s, m.to);
        newKey ^= moverKeys[m.from] ^ moverKeys[m.to];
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
        newKey ^= manKey(x, PAWN, taken);
        color[taken] = piece[taken] = EMPTY;
    }

    occupied = occupiedBy[WHITE] | occupiedBy[BLACK];
    side = x;
    xside = s;
    key = newKey;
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

    if (m.bits & CASTLE) {
        uncastleKingAndRook(m);
        return;
    }

    color[m.from] = s;
    if (m.bits & PROMOTION) {
        unpromote(m);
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

    if (m.bits & EN_PASSANT) {
        const int taken = s == WHITE ? m.to + 8 : m.to - 8;
        pieceLists.add(x, PAWN, taken);
        color[taken] = x;
        piece[taken] = PAWN;
    }
    assert(isConsistent());
}

// Promotions are rare as well. The pawn becomes the new piece on its
// target; returns what the key changes by.
[[gnu::noinline]] std::uint64_t Board::promote(const Move& m) {
    const int s = side;
    pawnKey ^= pawnKeyOf(s, m.from);
    pieceLists.remove(s, PAWN, m.from);
    pieceLists.add(s, m.promote, m.to);
    piece[m.to] = m.promote;
    pieceMaterial[s] += PIECE_MATERIAL[m.promote];
    pieceSquareSum[s] += PIECE_SQUARE_VALUE[m.promote][m.to];
    return manKey(s, PAWN, m.from) ^ manKey(s, m.promote, m.to);
}

[[gnu::noinline]] void Board::unpromote(const Move& m) {
    pieceLists.add(side, PAWN, m.from);
    pieceLists.remove(side, m.promote, m.to);
    piece[m.from] = PAWN;
}

// The king and the castling rook lifted together, then set down together:
// in Chess960 either may land where the other stood (king f1 and rook g1
// change places) or stay where it is. Castling takes nothing, the king's
// slot in its list is always the first, and a rook is worth the same on
// every square.
void Board::placeKingAndRook(int s, int kingFrom, int rookFrom, int kingTo, int rookTo) {
    const int rookSlot = pieceLists.indexOf[rookFrom];
    color[kingFrom] = piece[kingFrom] = EMPTY;
    color[rookFrom] = piece[rookFrom] = EMPTY;
    color[kingTo] = color[rookTo] = s;
    piece[kingTo] = KING;
    piece[rookTo] = ROOK;
    pieceLists.squares[s][KING][0] = kingTo;
    pieceLists.indexOf[kingTo] = 0;
    pieceLists.squares[s][ROOK][rookSlot] = rookTo;
    pieceLists.indexOf[rookTo] = rookSlot;
}

// The key comes with the side to move and the en-passant file already changed.
[[gnu::noinline]] void Board::castleKingAndRook(const Move& m, std::uint64_t newKey) {
    const int s = side;
    const CastlingRule& rule = castling.of(s, m);
    history[hply - 1].capture = EMPTY;
    (s == WHITE ? whiteCastled : blackCastled) = true;
    placeKingAndRook(s, rule.kingFrom, rule.rookFrom, rule.kingTo, rule.rookTo);
    occupiedBy[s] ^= squareBit(rule.kingFrom) | squareBit(rule.rookFrom);
    occupiedBy[s] |= squareBit(rule.kingTo) | squareBit(rule.rookTo);
    occupied = occupiedBy[WHITE] | occupiedBy[BLACK];

    const int rights = castle & castling.keptByMoveOn[rule.kingFrom];
    key = newKey ^ manKey(s, KING, rule.kingFrom) ^ manKey(s, KING, rule.kingTo) ^ manKey(s, ROOK, rule.rookFrom) ^
          manKey(s, ROOK, rule.rookTo) ^ zobristKeys.castling[castle] ^ zobristKeys.castling[rights];
    castle = rights;
    ep = -1;
    ++fifty;
    side = xside;
    xside = s;
}

// The counters and square sets are back from the history entry already.
[[gnu::noinline]] void Board::uncastleKingAndRook(const Move& m) {
    const int s = side;
    const CastlingRule& rule = castling.of(s, m);
    (s == WHITE ? whiteCastled : blackCastled) = false;
    placeKingAndRook(s, rule.kingTo, rule.rookTo, rule.kingFrom, rule.rookFrom);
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
