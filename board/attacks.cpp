// Whether a side attacks a square: the base of every check and legality test.
#include <cassert>

#include "board/board.h"
#include "board/geometry.h"

namespace kestrova {

// A slider on `from` reaches `target` along their common line when every
// square strictly between them is empty: the squares of the ray from `from`
// that the ray from `target` in the same direction lacks, less the target.
bool Board::slideReaches(int from, int target) const {
    const int ray = geometry.lineRay[from][target];
    const std::uint64_t between =
        geometry.raySquares[from][ray] & ~geometry.raySquares[target][ray] & ~squareBit(target);
    return (between & occupied) == 0;
}

// Whether the first man on a ray from the king, not counting `ignored`, is
// an opponent slider that moves along it.
bool Board::sliderOnRay(int king, int ray, std::uint64_t ignored) const {
    const std::uint64_t men = geometry.raySquares[king][ray] & occupied & ~ignored;
    if (men == 0) return false;
    const int sq = nearestOnRay(ray, men);
    return color[sq] == xside && (piece[sq] == QUEEN || piece[sq] == (ray < 4 ? BISHOP : ROOK));
}

// Before a move by a side not in check, whether the piece on `from` is
// pinned to its king and the move takes it off the line of the pin. The walk
// goes from the king over `from` to the first piece beyond; a piece between
// the king and `from` shields the king itself. A move that stays on the line
// (toward the king, toward the pinner, or taking it) keeps the king covered.
bool Board::leavesPin(int king, int from, int to) const {
    const int direction = geometry.lineRay[king][from];
    if (direction < 0 || geometry.lineRay[king][to] == direction) return false;
    return sliderOnRay(king, direction, squareBit(from));
}

// inCheck(side) after a move, from the move alone. The side that moved had
// its own king safe before the move was accepted, and the side now to move
// was not in check before it either as long as that position too came from
// a move (two moves of history; a side switched by hand at the start may
// face a check that no move gave). Then a check comes from the piece that
// moved, now on its target, or from a slider whose line the move opened by
// leaving its square. Castling and en passant move a second piece and are
// tested in full.
bool Board::checkedByLastMove() const {
    const Move& last = history[hply - 1].move;
    const int king = pieceLists.kingSquare(side);
    if (last.bits & (CASTLE | EN_PASSANT)) return isAttacked(xside, king);
    // The man that moved: it checks when the king is within its reach on an
    // empty board and, for a slider, nothing stands between.
    const int to = last.to;
    const int kind = piece[to];
    if ((geometry.reachSquares[xside][kind][to] & squareBit(king)) != 0 && (kind <= KNIGHT || slideReaches(to, king)))
        return true;
    // Discovered: the first piece on the line from the king through the
    // square the move left.
    const int direction = geometry.lineRay[king][last.from];
    return direction >= 0 && sliderOnRay(king, direction, 0);
}

// Every man of `byColour` that attacks `target` is passed to found(square),
// in a fixed order (pawns, knights, king, bishops, rooks, queens), until it
// returns true. Returns whether it did.
template <typename Found>
bool Board::findAttacker(int byColour, int target, Found found) const {
    const PieceList& lists = pieceLists;

    // Pawns: a white pawn attacks up the board (toward square 0), so the white
    // pawns that hit the target stand one row below it, a black one one above.
    const int file = fileOf(target);
    const auto pawnOn = [&](int sq) { return color[sq] == byColour && piece[sq] == PAWN; };
    if (byColour == WHITE) {
        if (file != 0 && target + 7 < 64 && pawnOn(target + 7) && found(target + 7)) return true;
        if (file != 7 && target + 9 < 64 && pawnOn(target + 9) && found(target + 9)) return true;
    } else {
        if (file != 7 && target - 7 >= 0 && pawnOn(target - 7) && found(target - 7)) return true;
        if (file != 0 && target - 9 >= 0 && pawnOn(target - 9) && found(target - 9)) return true;
    }

    for (int i = 0; i < lists.countOf(byColour, KNIGHT); ++i) {
        const int from = lists.squareAt(byColour, KNIGHT, i);
        if (geometry.knightReach[from][target] && found(from)) return true;
    }

    const int king = lists.kingSquare(byColour);
    if (geometry.kingReach[king][target] && found(king)) return true;

    for (int i = 0; i < lists.countOf(byColour, BISHOP); ++i) {
        const int from = lists.squareAt(byColour, BISHOP, i);
        if (geometry.diagonalReach[from][target] && slideReaches(from, target) && found(from)) return true;
    }
    for (int i = 0; i < lists.countOf(byColour, ROOK); ++i) {
        const int from = lists.squareAt(byColour, ROOK, i);
        if (geometry.lineStep[from][target] != 0 && !geometry.diagonalReach[from][target] &&
            slideReaches(from, target) && found(from))
            return true;
    }
    for (int i = 0; i < lists.countOf(byColour, QUEEN); ++i) {
        const int from = lists.squareAt(byColour, QUEEN, i);
        if (geometry.lineStep[from][target] != 0 && slideReaches(from, target) && found(from)) return true;
    }
    return false;
}

bool Board::isAttacked(int byColour, int target) const {
    return findAttacker(byColour, target, [](int) { return true; });
}

std::uint64_t Board::checkingMen() const {
    std::uint64_t men = 0;
    findAttacker(xside, pieceLists.kingSquare(side), [&](int sq) {
        men |= squareBit(sq);
        return false;
    });
    return men;
}

std::uint64_t Board::checkers() {
    std::uint64_t& known = checkersAtPly[ply];
    if (known == UNKNOWN_CHECKERS) known = checkingMen();
    assert(known == checkingMen());
    return known;
}

}  // namespace kestrova
