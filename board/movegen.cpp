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

constexpr int CAPTURE_BASE = 100000;
constexpr int PAWN_CAPTURE_BASE = 99900;
constexpr int PROMOTION_SCORES[5] = {0, 100300, 100300, 100500, 100900};  // by promoted kind

// The flag combinations of pawn moves.
constexpr int PAWN_STEP = PAWN_MOVE;
constexpr int PAWN_CAPTURE = PAWN_MOVE | CAPTURE;
constexpr int PAWN_DOUBLE_STEP = PAWN_MOVE | DOUBLE_PUSH;
constexpr int EN_PASSANT_CAPTURE = PAWN_MOVE | EN_PASSANT | CAPTURE;
constexpr int PROMOTION_STEP = PROMOTION | PAWN_MOVE;
constexpr int PROMOTION_CAPTURE = PROMOTION | PAWN_MOVE | CAPTURE;

}  // namespace

void Board::addMove(int from, int to, int bits) {
    Move& move = moveStack[firstMove[ply + 1]++];
    move.from = from;
    move.to = to;
    move.promote = 0;
    move.bits = bits;
    move.score = color[to] == EMPTY ? historyScores[from][to]
                                    : CAPTURE_BASE + 10 * pieceValue[piece[to]] - pieceValue[piece[from]];
}

void Board::addPawnMove(int from, int to, int bits) {
    Move& move = moveStack[firstMove[ply + 1]++];
    move.from = from;
    move.to = to;
    move.promote = 0;
    move.bits = bits;
    move.score = color[to] == EMPTY ? historyScores[from][to] : PAWN_CAPTURE_BASE + 10 * pieceValue[piece[to]];
}

void Board::addCastle(int from, int to) {
    Move& move = moveStack[firstMove[ply + 1]++];
    move.from = from;
    move.to = to;
    move.promote = 0;
    move.bits = CASTLE;
    move.score = historyScores[from][to];
}

void Board::addQueenPromotion(int from, int to, int bits) {
    Move& move = moveStack[firstMove[ply + 1]++];
    move.from = from;
    move.to = to;
    move.promote = QUEEN;
    move.bits = bits;
    move.score = PROMOTION_SCORES[QUEEN];
}

// The four promotions of one pawn move stay adjacent, knight to queen: the
// move readers rely on that order to find the piece a letter names.
void Board::addPromotions(int from, int to, int bits) {
    for (int kind = KNIGHT; kind <= QUEEN; ++kind) {
        Move& move = moveStack[firstMove[ply + 1]++];
        move.from = from;
        move.to = to;
        move.promote = kind;
        move.bits = bits;
        move.score = PROMOTION_SCORES[kind];
    }
}

// En passant is the same in both generators: the capturing pawn on the
// a-file side of the target first.
void Board::addEnPassantCaptures() {
    if (ep == -1) return;
    const int file = fileOf(ep);
    if (side == BLACK) {
        if (file != 0 && color[ep - 9] == BLACK && piece[ep - 9] == PAWN) addMove(ep - 9, ep, EN_PASSANT_CAPTURE);
        if (file != 7 && color[ep - 7] == BLACK && piece[ep - 7] == PAWN) addMove(ep - 7, ep, EN_PASSANT_CAPTURE);
    } else {
        if (file != 0 && color[ep + 7] == WHITE && piece[ep + 7] == PAWN) addMove(ep + 7, ep, EN_PASSANT_CAPTURE);
        if (file != 7 && color[ep + 9] == WHITE && piece[ep + 9] == PAWN) addMove(ep + 9, ep, EN_PASSANT_CAPTURE);
    }
}

// A pawn's captures, toward the a-file first. A capture onto the last rank
// promotes to each piece in turn, or for the quiescence search to a queen only.
void Board::addPawnCaptures(int p, bool everyPromotion) {
    const int forward = side == WHITE ? -8 : 8;
    const bool promotes = side == WHITE ? p + forward <= H8 : p + forward >= A1;
    const int targets[2] = {p + forward - 1, p + forward + 1};
    const bool onBoard[2] = {fileOf(p) != 0, fileOf(p) != 7};
    for (int k = 0; k < 2; ++k) {
        if (!onBoard[k] || color[targets[k]] != xside) continue;
        if (!promotes) addPawnMove(p, targets[k], PAWN_CAPTURE);
        else if (everyPromotion) addPromotions(p, targets[k], PROMOTION_CAPTURE);
        else addQueenPromotion(p, targets[k], PROMOTION_CAPTURE);
    }
}

void Board::generateMoves() {
    const int s = side;
    firstMove[ply + 1] = firstMove[ply];
    mobility[WHITE] = mobility[BLACK] = 0;
    forgetCheck();
    const PieceList& lists = pieceLists;

    // Pawns: capture toward the a-file, toward the h-file, advance, double step.
    const int forward = s == WHITE ? -8 : 8;
    for (int i = 0; i < lists.countOf(s, PAWN); ++i) {
        const int p = lists.squareAt(s, PAWN, i);
        addPawnCaptures(p, true);
        const int ahead = p + forward;
        const bool promotes = s == WHITE ? ahead <= H8 : ahead >= A1;
        if (color[ahead] == EMPTY) {
            if (promotes) {
                addPromotions(p, ahead, PROMOTION_STEP);
            } else {
                addPawnMove(p, ahead, PAWN_STEP);
                const bool onStartRow = s == WHITE ? p >= A2 : p <= H7;
                if (onStartRow && color[ahead + forward] == EMPTY) addPawnMove(p, ahead + forward, PAWN_DOUBLE_STEP);
            }
        }
    }

    const auto slide = [&](int from, const SquareEntry (&rays)[4][8]) {
        int added = 0;
        for (const auto& ray : rays) {
            for (const SquareEntry* t = ray; *t >= 0; ++t) {
                if (color[*t] == EMPTY) {
                    addMove(from, *t, 0);
                    ++added;
                    continue;
                }
                if (color[*t] != s) {
                    addMove(from, *t, CAPTURE);
                    ++added;
                }
                break;
            }
        }
        return added;
    };
    const auto step = [&](int from, const SquareEntry (&targets)[9]) {
        for (const SquareEntry* t = targets; *t >= 0; ++t) {
            if (color[*t] == EMPTY) addMove(from, *t, 0);
            else if (color[*t] != s) addMove(from, *t, CAPTURE);
        }
    };

    for (int i = 0; i < lists.countOf(s, ROOK); ++i) {
        const int r = lists.squareAt(s, ROOK, i);
        slide(r, geometry.straightRays[r]);
    }
    for (int i = 0; i < lists.countOf(s, BISHOP); ++i) {
        const int b = lists.squareAt(s, BISHOP, i);
        mobility[s] += slide(b, geometry.diagonalRays[b]);
    }
    for (int i = 0; i < lists.countOf(s, KNIGHT); ++i) {
        const int n = lists.squareAt(s, KNIGHT, i);
        step(n, geometry.knightSteps[n]);
    }
    const int k = lists.kingSquare(s);
    step(k, geometry.kingSteps[k]);
    for (int i = 0; i < lists.countOf(s, QUEEN); ++i) {
        const int q = lists.squareAt(s, QUEEN, i);
        mobility[s] += slide(q, geometry.straightRays[q]);
        mobility[s] += slide(q, geometry.diagonalRays[q]);
    }

    // Castling from the rights alone; makeMove tests the squares and checks.
    if (s == BLACK) {
        if (castle & BLACK_KING_SIDE) addCastle(E8, G8);
        if (castle & BLACK_QUEEN_SIDE) addCastle(E8, C8);
    } else {
        if (castle & WHITE_KING_SIDE) addCastle(E1, G1);
        if (castle & WHITE_QUEEN_SIDE) addCastle(E1, C1);
    }

    addEnPassantCaptures();
}

// Captures, en passant and queen promotions only, for the quiescence search.
void Board::generateCaptures() {
    const int s = side;
    const int x = xside;
    mobility[WHITE] = mobility[BLACK] = 0;
    firstMove[ply + 1] = firstMove[ply];
    forgetCheck();
    const PieceList& lists = pieceLists;

    const int forward = s == WHITE ? -8 : 8;
    for (int i = 0; i < lists.countOf(s, PAWN); ++i) {
        const int p = lists.squareAt(s, PAWN, i);
        addPawnCaptures(p, false);
        const int ahead = p + forward;
        const bool promotes = s == WHITE ? ahead <= H8 : ahead >= A1;
        if (promotes && color[ahead] == EMPTY) addQueenPromotion(p, ahead, PROMOTION_STEP);
    }

    const auto slide = [&](int from, const SquareEntry (&rays)[4][8]) {
        for (const auto& ray : rays) {
            for (const SquareEntry* t = ray; *t >= 0; ++t) {
                if (color[*t] == EMPTY) continue;
                if (color[*t] != s) addMove(from, *t, CAPTURE);
                break;
            }
        }
    };
    const auto step = [&](int from, const SquareEntry (&targets)[9]) {
        for (const SquareEntry* t = targets; *t >= 0; ++t)
            if (color[*t] == x) addMove(from, *t, CAPTURE);
    };

    for (int i = 0; i < lists.countOf(s, ROOK); ++i) {
        const int r = lists.squareAt(s, ROOK, i);
        slide(r, geometry.straightRays[r]);
    }
    for (int i = 0; i < lists.countOf(s, BISHOP); ++i) {
        const int b = lists.squareAt(s, BISHOP, i);
        slide(b, geometry.diagonalRays[b]);
    }
    for (int i = 0; i < lists.countOf(s, KNIGHT); ++i) {
        const int n = lists.squareAt(s, KNIGHT, i);
        step(n, geometry.knightSteps[n]);
    }
    const int k = lists.kingSquare(s);
    step(k, geometry.kingSteps[k]);
    for (int i = 0; i < lists.countOf(s, QUEEN); ++i) {
        const int q = lists.squareAt(s, QUEEN, i);
        slide(q, geometry.straightRays[q]);
        slide(q, geometry.diagonalRays[q]);
    }

    addEnPassantCaptures();
}

}  // namespace kestrova
