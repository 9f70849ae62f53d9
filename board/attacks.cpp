// Whether a side attacks a square: the base of every check and legality test.
#include "board/board.h"
#include "board/geometry.h"

namespace kestrova {

// A slider on `from` reaches `target` along their common line when every
// square strictly between them is empty. Only the one line that leads to the
// target can matter, so only that line is walked.
bool Board::slideReaches(int from, int target) const {
    const int step = geometry.lineStep[from][target];
    for (int sq = from + step; sq != target; sq += step)
        if (color[sq] != EMPTY) return false;
    return true;
}

// Before a move by a side not in check, whether the piece on `from` is
// pinned to its king and the move takes it off the line of the pin. The walk
// goes from the king over `from` to the first piece beyond; a piece between
// the king and `from` shields the king itself. A move that stays on the line
// (toward the king, toward the pinner, or taking it) keeps the king covered.
bool Board::leavesPin(int king, int from, int to) const {
    const int direction = geometry.lineRay[king][from];
    if (direction < 0 || geometry.lineRay[king][to] == direction) return false;
    const bool diagonal = direction < 4;
    const int slider = diagonal ? BISHOP : ROOK;
    const SquareEntry* ray =
        diagonal ? geometry.diagonalRays[king][direction] : geometry.straightRays[king][direction - 4];
    for (; *ray >= 0; ++ray) {
        if (*ray == from || color[*ray] == EMPTY) continue;
        return color[*ray] == xside && (piece[*ray] == QUEEN || piece[*ray] == slider);
    }
    return false;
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
    const int to = last.to;
    switch (piece[to]) {
        case PAWN: {
            // A pawn of the side that moved attacks diagonally forward.
            const int forwardLeft = xside == WHITE ? to - 9 : to + 7;
            const int forwardRight = xside == WHITE ? to - 7 : to + 9;
            if ((fileOf(to) != 0 && king == forwardLeft) || (fileOf(to) != 7 && king == forwardRight)) return true;
            break;
        }
        case KNIGHT:
            if (geometry.knightReach[to][king]) return true;
            break;
        case BISHOP:
            if (geometry.diagonalReach[to][king] && slideReaches(to, king)) return true;
            break;
        case ROOK:
            if (geometry.lineStep[to][king] != 0 && !geometry.diagonalReach[to][king] && slideReaches(to, king))
                return true;
            break;
        case QUEEN:
            if (geometry.lineStep[to][king] != 0 && slideReaches(to, king)) return true;
            break;
        default:  // a king gives no check
            break;
    }
    // Discovered: the first piece on the line from the king through the
    // square the move left.
    const int direction = geometry.lineRay[king][last.from];
    if (direction < 0) return false;
    const bool diagonal = direction < 4;
    const int slider = diagonal ? BISHOP : ROOK;
    const SquareEntry* ray = diagonal ? geometry.diagonalRays[king][direction] : geometry.straightRays[king][direction - 4];
    for (; *ray >= 0; ++ray) {
        if (color[*ray] == EMPTY) continue;
        return color[*ray] == xside && (piece[*ray] == QUEEN || piece[*ray] == slider);
    }
    return false;
}

bool Board::isAttacked(int byColour, int target) const {
    const PieceList& lists = pieceLists;

    // Pawns: a white pawn attacks up the board (toward square 0), so the white
    // pawns that hit the target stand one row below it, a black one one above.
    const int file = fileOf(target);
    if (byColour == WHITE) {
        if (file != 0 && target + 7 < 64 && color[target + 7] == WHITE && piece[target + 7] == PAWN) return true;
        if (file != 7 && target + 9 < 64 && color[target + 9] == WHITE && piece[target + 9] == PAWN) return true;
    } else {
        if (file != 7 && target - 7 >= 0 && color[target - 7] == BLACK && piece[target - 7] == PAWN) return true;
        if (file != 0 && target - 9 >= 0 && color[target - 9] == BLACK && piece[target - 9] == PAWN) return true;
    }

    for (int i = 0; i < lists.countOf(byColour, KNIGHT); ++i)
        if (geometry.knightReach[lists.squareAt(byColour, KNIGHT, i)][target]) return true;

    if (geometry.kingReach[lists.kingSquare(byColour)][target]) return true;

    for (int i = 0; i < lists.countOf(byColour, BISHOP); ++i) {
        const int from = lists.squareAt(byColour, BISHOP, i);
        if (geometry.diagonalReach[from][target] && slideReaches(from, target)) return true;
    }
    for (int i = 0; i < lists.countOf(byColour, ROOK); ++i) {
        const int from = lists.squareAt(byColour, ROOK, i);
        if (geometry.lineStep[from][target] != 0 && !geometry.diagonalReach[from][target] &&
            slideReaches(from, target))
            return true;
    }
    for (int i = 0; i < lists.countOf(byColour, QUEEN); ++i) {
        const int from = lists.squareAt(byColour, QUEEN, i);
        if (geometry.lineStep[from][target] != 0 && slideReaches(from, target)) return true;
    }
    return false;
}

}  // namespace kestrova
