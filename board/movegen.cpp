// Pseudo-legal move generation, all moves and captures only, into the move
// stack. The order of generation (pawns, rooks, bishops, knights, king,
// queens, castling, en passant; pieces in list order, rays and steps in table
// order) decides which of equally scored moves the search tries first.
#include "board/board.h"
#include "board/geometry.h"

namespace kestrova {

namespace {

// Values for ordering captures only; the evaluation has its own.
constexpr int pieceValue[6] = {100, 300, 300, 500, 900, 0};

// Every capture and promotion is tried before every quiet move, whose scores
// come from the history table and stay far below this base.
constexpr int CAPTURE_BASE = 100000;

// How early a capture or a promotion is tried: what it wins, less what it
// puts at risk. A capture wins ten times the victim's value, so the most
// valuable victim comes first and, among equal victims, the cheapest
// attacker; a promotion wins the new piece.
constexpr int orderingScore(int gained, int risked) { return CAPTURE_BASE + gained - risked; }
constexpr int captureScore(int victim, int attacker) {
    return orderingScore(10 * pieceValue[victim], pieceValue[attacker]);
}
constexpr int promotionScore(int kind) { return orderingScore(pieceValue[kind], 0); }

// The flag combinations of pawn moves.
constexpr int PAWN_STEP = PAWN_MOVE;
constexpr int PAWN_CAPTURE = PAWN_MOVE | CAPTURE;
constexpr int PAWN_DOUBLE_STEP = PAWN_MOVE | DOUBLE_PUSH;
constexpr int EN_PASSANT_CAPTURE = PAWN_MOVE | EN_PASSANT | CAPTURE;
constexpr int PROMOTION_STEP = PROMOTION | PAWN_MOVE;
constexpr int PROMOTION_CAPTURE = PROMOTION | PAWN_MOVE | CAPTURE;

// One generation pass. The full generator and the capture generator walk the
// pieces in the same order and differ only in whether quiet moves (and all
// promotions rather than the queen's alone) are written, so both are this one
// walk: WITH_QUIETS is a compile-time constant, and each generator is compiled
// without the other's tests.
template <bool WITH_QUIETS>
class MoveWriter {
public:
    explicit MoveWriter(Board& board)
        : b(board),
          history(board.historyScores),
          out(board.moveStack + board.firstMove[board.ply]),
          own(board.side),
          forward(board.side == WHITE ? -8 : 8),
          enemies(board.occupiedBy[board.side ^ 1]) {}

    // Writes the whole list and returns where it ends.
    Move* run();

private:
    // The one place a move is written.
    void put(int from, int to, int bits, int promote, int score) {
        *out++ = Move{static_cast<std::int8_t>(from), static_cast<std::int8_t>(to), static_cast<std::int8_t>(promote),
                      static_cast<std::int8_t>(bits), score};
    }
    // Quiet moves, castling and en passant take the history table's score.
    void quiet(int from, int to, int bits) { put(from, to, bits, 0, history[from][to]); }
    void capture(int from, int to, int bits, int attacker) {
        put(from, to, bits, 0, captureScore(b.piece[to], attacker));
    }
    void promotions(int from, int to, int bits);

    void pawn(int from);
    int slide(int from, int kind, bool diagonal);
    void step(int from, int kind, const SquareEntry (&targets)[9], std::uint64_t reach);
    void castling();
    void enPassant();

    Board& b;
    const HistoryTable& history;
    Move* out;
    const int own;
    const int forward;
    // The other side's men, which the capture generation looks for.
    const std::uint64_t enemies;
};

// The four promotions of one pawn move stay adjacent, knight to queen: the
// move readers rely on that order to find the piece a letter names. The
// quiescence search takes the queen only.
template <bool WITH_QUIETS>
void MoveWriter<WITH_QUIETS>::promotions(int from, int to, int bits) {
    if (WITH_QUIETS)
        for (int kind = KNIGHT; kind < QUEEN; ++kind) put(from, to, bits, kind, promotionScore(kind));
    put(from, to, bits, QUEEN, promotionScore(QUEEN));
}

// Captures toward the a-file, toward the h-file, then the advance and the
// double step.
template <bool WITH_QUIETS>
void MoveWriter<WITH_QUIETS>::pawn(int from) {
    const int ahead = from + forward;
    const bool promotes = own == WHITE ? ahead <= H8 : ahead >= A1;
    // Most pawns have nothing to do in the capture generation.
    if (!WITH_QUIETS && !promotes && (geometry.reachSquares[own][PAWN][from] & enemies) == 0) return;
    const int targets[2] = {ahead - 1, ahead + 1};
    const bool onBoard[2] = {fileOf(from) != 0, fileOf(from) != 7};
    for (int k = 0; k < 2; ++k) {
        if (!onBoard[k] || b.color[targets[k]] != (own ^ 1)) continue;
        if (promotes) promotions(from, targets[k], PROMOTION_CAPTURE);
        else capture(from, targets[k], PAWN_CAPTURE, PAWN);
    }
    if (b.color[ahead] != EMPTY) return;
    if (promotes) {
        promotions(from, ahead, PROMOTION_STEP);
    } else if (WITH_QUIETS) {
        quiet(from, ahead, PAWN_STEP);
        const bool onStartRow = own == WHITE ? from >= A2 : from <= H7;
        if (onStartRow && b.color[ahead + forward] == EMPTY) quiet(from, ahead + forward, PAWN_DOUBLE_STEP);
    }
}

// Returns the number of moves written, which the full generation counts as
// mobility for bishops and queens. The full generation walks each ray square
// by square; the capture generation needs only the first man on it, the
// nearest of the ray's occupied squares.
template <bool WITH_QUIETS>
int MoveWriter<WITH_QUIETS>::slide(int from, int kind, bool diagonal) {
    if constexpr (WITH_QUIETS) {
        const Move* start = out;
        for (const auto& ray : diagonal ? geometry.diagonalRays[from] : geometry.straightRays[from]) {
            for (const SquareEntry* t = ray; *t >= 0; ++t) {
                if (b.color[*t] == EMPTY) {
                    quiet(from, *t, 0);
                    continue;
                }
                if (b.color[*t] != own) capture(from, *t, CAPTURE, kind);
                break;
            }
        }
        return static_cast<int>(out - start);
    } else {
        const int firstRay = diagonal ? 0 : 4;
        for (int ray = firstRay; ray < firstRay + 4; ++ray) {
            // A ray without an enemy on it holds nothing to take; on one with
            // an enemy, the first man is taken when he is an enemy.
            const std::uint64_t squares = geometry.raySquares[from][ray];
            if ((squares & enemies) == 0) continue;
            const int t = nearestOnRay(ray, squares & b.occupied);
            if ((enemies & squareBit(t)) != 0) capture(from, t, CAPTURE, kind);
        }
        return 0;
    }
}

// The steps in table order. Without quiet moves only the other side's men in
// reach matter: most often there are none, and the walk ends at the last.
template <bool WITH_QUIETS>
void MoveWriter<WITH_QUIETS>::step(int from, int kind, const SquareEntry (&targets)[9], std::uint64_t reach) {
    if constexpr (WITH_QUIETS) {
        for (const SquareEntry* t = targets; *t >= 0; ++t) {
            if (b.color[*t] == EMPTY) quiet(from, *t, 0);
            else if (b.color[*t] != own) capture(from, *t, CAPTURE, kind);
        }
    } else {
        std::uint64_t victims = reach & enemies;
        for (const SquareEntry* t = targets; victims != 0; ++t) {
            if ((victims & squareBit(*t)) == 0) continue;
            victims &= ~squareBit(*t);
            capture(from, *t, CAPTURE, kind);
        }
    }
}

// From the rights alone; makeMove tests the squares and checks. The move
// names its rook's square too, by which king takes rook is written.
template <bool WITH_QUIETS>
void MoveWriter<WITH_QUIETS>::castling() {
    for (const bool kingSide : {true, false}) {
        const int right = rightIndex(own, kingSide);
        if ((b.castle & rightBit(right)) == 0) continue;
        const CastlingRule& rule = b.castling.byRight[right];
        put(rule.kingFrom, rule.moveTo, CASTLE, rule.rookFrom, history[rule.kingFrom][rule.moveTo]);
    }
}

// The capturing pawn on the a-file side of the target first.
template <bool WITH_QUIETS>
void MoveWriter<WITH_QUIETS>::enPassant() {
    const int ep = b.ep;
    if (ep == -1) return;
    const int file = fileOf(ep);
    const int left = own == WHITE ? ep + 7 : ep - 9;
    const int right = left + 2;
    if (file != 0 && b.color[left] == own && b.piece[left] == PAWN) quiet(left, ep, EN_PASSANT_CAPTURE);
    if (file != 7 && b.color[right] == own && b.piece[right] == PAWN) quiet(right, ep, EN_PASSANT_CAPTURE);
}

template <bool WITH_QUIETS>
Move* MoveWriter<WITH_QUIETS>::run() {
    const PieceList& lists = b.pieceLists;
    int mobility = 0;
    for (int i = 0; i < lists.countOf(own, PAWN); ++i) pawn(lists.squareAt(own, PAWN, i));
    for (int i = 0; i < lists.countOf(own, ROOK); ++i) {
        const int r = lists.squareAt(own, ROOK, i);
        slide(r, ROOK, false);
    }
    for (int i = 0; i < lists.countOf(own, BISHOP); ++i) {
        const int bishop = lists.squareAt(own, BISHOP, i);
        mobility += slide(bishop, BISHOP, true);
    }
    for (int i = 0; i < lists.countOf(own, KNIGHT); ++i) {
        const int n = lists.squareAt(own, KNIGHT, i);
        step(n, KNIGHT, geometry.knightSteps[n], geometry.reachSquares[own][KNIGHT][n]);
    }
    const int k = lists.kingSquare(own);
    step(k, KING, geometry.kingSteps[k], geometry.reachSquares[own][KING][k]);
    for (int i = 0; i < lists.countOf(own, QUEEN); ++i) {
        const int q = lists.squareAt(own, QUEEN, i);
        mobility += slide(q, QUEEN, false);
        mobility += slide(q, QUEEN, true);
    }
    if (WITH_QUIETS) castling();
    enPassant();

    // Mobility is counted by the full generation only; the capture
    // generation leaves none behind.
    b.mobility[WHITE] = b.mobility[BLACK] = 0;
    if (WITH_QUIETS) b.mobility[own] = mobility;
    return out;
}

}  // namespace

void Board::generateMoves() { firstMove[ply + 1] = static_cast<int>(MoveWriter<true>(*this).run() - moveStack); }

// Captures, en passant and queen promotions only, for the quiescence search.
void Board::generateCaptures() { firstMove[ply + 1] = static_cast<int>(MoveWriter<false>(*this).run() - moveStack); }

}  // namespace kestrova
