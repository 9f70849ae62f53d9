// Board construction, the initial position, the side to move set by hand,
// insufficient material and the invariant check.
#include "board/board.h"

#include "board/geometry.h"
#include "board/pawn_key.h"

namespace kestrova {

namespace {

// clang-format off
constexpr int initColor[64] = {
    BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK,
    BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK,
    EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY,
    EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY,
    EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY,
    EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY,
    WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE,
    WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE,
};

constexpr int initPiece[64] = {
    ROOK,  KNIGHT, BISHOP, QUEEN, KING,  BISHOP, KNIGHT, ROOK,
    PAWN,  PAWN,   PAWN,   PAWN,  PAWN,  PAWN,   PAWN,   PAWN,
    EMPTY, EMPTY,  EMPTY,  EMPTY, EMPTY, EMPTY,  EMPTY,  EMPTY,
    EMPTY, EMPTY,  EMPTY,  EMPTY, EMPTY, EMPTY,  EMPTY,  EMPTY,
    EMPTY, EMPTY,  EMPTY,  EMPTY, EMPTY, EMPTY,  EMPTY,  EMPTY,
    EMPTY, EMPTY,  EMPTY,  EMPTY, EMPTY, EMPTY,  EMPTY,  EMPTY,
    PAWN,  PAWN,   PAWN,   PAWN,  PAWN,  PAWN,   PAWN,   PAWN,
    ROOK,  KNIGHT, BISHOP, QUEEN, KING,  BISHOP, KNIGHT, ROOK,
};
// clang-format on

std::uint64_t pawnKeyOfLists(const PieceList& lists) {
    std::uint64_t key = 0;
    for (int colour : {WHITE, BLACK})
        for (int i = 0; i < lists.countOf(colour, PAWN); ++i) key ^= pawnKeyOf(colour, lists.squareAt(colour, PAWN, i));
    return key;
}

}  // namespace

Board::Board(HistoryTable& table) : historyScores(table) {
    for (signed char& known : checkAtPly) known = UNKNOWN;
    newGame();
}

void Board::newGame() {
    for (int sq = 0; sq < 64; ++sq) {
        color[sq] = initColor[sq];
        piece[sq] = initPiece[sq];
    }
    placementChanged();
    updateMenBaseline();
    side = WHITE;
    xside = BLACK;
    castle = ALL_CASTLING;
    ep = -1;
    fifty = 0;
    ply = 0;
    hply = 0;
    whiteCastled = false;
    blackCastled = false;
    forgetCheck();
}

void Board::setSideToMove(int colour) {
    side = colour;
    xside = colour ^ 1;
    ply = 0;
    hply = 0;
    ep = -1;
    forgetCheck();
}

void Board::placementChanged() {
    pieceLists.rebuild(color, piece);
    pawnKey = pawnKeyOfLists(pieceLists);
}

void Board::updateMenBaseline() {
    whiteMenBaseline = 0;
    blackMenBaseline = 0;
    for (int kind = PAWN; kind <= QUEEN; ++kind) {
        whiteMenBaseline += pieceLists.countOf(WHITE, kind);
        blackMenBaseline += pieceLists.countOf(BLACK, kind);
    }
}

bool Board::insufficientMaterial() const {
    const PieceList& lists = pieceLists;
    for (int colour : {WHITE, BLACK})
        if (lists.countOf(colour, PAWN) || lists.countOf(colour, QUEEN) || lists.countOf(colour, ROOK)) return false;
    const int wn = lists.countOf(WHITE, KNIGHT), wb = lists.countOf(WHITE, BISHOP);
    const int bn = lists.countOf(BLACK, KNIGHT), bb = lists.countOf(BLACK, BISHOP);
    if (wn + wb + bn + bb == 0) return true;  // bare kings
    const bool noBishops = wb == 0 && bb == 0;
    const bool noKnights = wn == 0 && bn == 0;
    if (noBishops && ((wn == 1 && bn == 0) || (bn == 1 && wn == 0))) return true;
    if (noKnights && ((wb == 1 && bb == 0) || (bb == 1 && wb == 0))) return true;
    if (noKnights && wb == 1 && bb == 1)
        return squareColor[lists.squareAt(WHITE, BISHOP, 0)] == squareColor[lists.squareAt(BLACK, BISHOP, 0)];
    return false;
}

bool Board::isConsistent() const {
    if (xside != (side ^ 1) || (side != WHITE && side != BLACK)) return false;
    if (hply < 0 || hply > HISTORY_SIZE) return false;
    int occupied = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if ((color[sq] == EMPTY) != (piece[sq] == EMPTY)) return false;
        if (piece[sq] != EMPTY) ++occupied;
    }
    int listed = 0;
    bool seen[64] = {};
    for (int colour : {WHITE, BLACK}) {
        for (int kind = PAWN; kind <= KING; ++kind) {
            const int count = pieceLists.countOf(colour, kind);
            if (count < 0 || count > PieceList::CAPACITY) return false;
            for (int i = 0; i < count; ++i) {
                const int sq = pieceLists.squareAt(colour, kind, i);
                if (sq < 0 || sq > 63 || seen[sq] || color[sq] != colour || piece[sq] != kind) return false;
                seen[sq] = true;
            }
            listed += count;
        }
        if (pieceLists.countOf(colour, KING) != 1) return false;
    }
    // Every entry is a distinct square holding its own kind; as many entries
    // as occupied squares means none is missing.
    if (listed != occupied) return false;
    return pawnKey == pawnKeyOfLists(pieceLists);
}

}  // namespace kestrova
