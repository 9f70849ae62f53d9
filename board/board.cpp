// Board construction, a copy of another board's game, the initial position,
// the side to move set by hand, insufficient material, the castling and
// en-passant plausibility rules the position reader and the invariant check
// share, and the invariant check.
#include "board/board.h"

#include <algorithm>
#include <iterator>

#include "board/geometry.h"
#include "board/pawn_key.h"
#include "board/piece_values.h"
#include "board/zobrist.h"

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

std::uint64_t squaresOfColour(const int (&color)[64], int colour) {
    std::uint64_t squares = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (color[sq] == colour) squares |= squareBit(sq);
    return squares;
}

// Of one colour's listed pieces: the material, or the values on their squares.
int materialOfLists(const PieceList& lists, int colour) {
    int sum = 0;
    for (int kind = KNIGHT; kind <= QUEEN; ++kind) sum += PIECE_MATERIAL[kind] * lists.countOf(colour, kind);
    return sum;
}
int pieceSquareSumOfLists(const PieceList& lists, int colour) {
    int sum = 0;
    for (int kind = KNIGHT; kind <= QUEEN; ++kind)
        for (int i = 0; i < lists.countOf(colour, kind); ++i)
            sum += PIECE_SQUARE_VALUE[kind][lists.squareAt(colour, kind, i)];
    return sum;
}

}  // namespace

void Board::PawnCache::resize(std::size_t most) {
    std::size_t size = 2;
    while (size <= most / 2) size *= 2;
    std::vector<PawnCacheEntry> resized(size);
    entries.swap(resized);
    pairMask = size - 2;
}

void Board::PawnCache::clear() {
    for (PawnCacheEntry& entry : entries) entry = {};
}

Board::Board(HistoryTable& table) : historyScores(table) {
    for (signed char& known : checkAtPly) known = UNKNOWN;
    for (std::uint64_t& known : checkersAtPly) known = UNKNOWN_CHECKERS;
    newGame();
}

void Board::copyGameFrom(const Board& other) {
    assert(other.ply == 0);
    std::copy(std::begin(other.color), std::end(other.color), color);
    std::copy(std::begin(other.piece), std::end(other.piece), piece);
    side = other.side;
    xside = other.xside;
    pieceLists = other.pieceLists;
    castle = other.castle;
    castling = other.castling;
    ep = other.ep;
    fifty = other.fifty;
    ply = other.ply;
    hply = other.hply;
    pawnKey = other.pawnKey;
    key = other.key;
    occupied = other.occupied;
    std::copy(std::begin(other.occupiedBy), std::end(other.occupiedBy), occupiedBy);
    std::copy(std::begin(other.pieceMaterial), std::end(other.pieceMaterial), pieceMaterial);
    std::copy(std::begin(other.pieceSquareSum), std::end(other.pieceSquareSum), pieceSquareSum);
    std::copy(other.moveStack, other.moveStack + other.firstMove[1], moveStack);
    std::copy(other.history, other.history + other.hply, history);
    std::copy(std::begin(other.firstMove), std::end(other.firstMove), firstMove);
    whiteMenBaseline = other.whiteMenBaseline;
    blackMenBaseline = other.blackMenBaseline;
    std::copy(std::begin(other.mobility), std::end(other.mobility), mobility);
    whiteCastled = other.whiteCastled;
    blackCastled = other.blackCastled;
    std::copy(std::begin(other.checkAtPly), std::end(other.checkAtPly), checkAtPly);
    std::copy(std::begin(other.checkersAtPly), std::end(other.checkersAtPly), checkersAtPly);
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
    castling = CastlingRules{};
    ep = -1;
    fifty = 0;
    ply = 0;
    hply = 0;
    whiteCastled = false;
    blackCastled = false;
    key = keyFromScratch();
    forgetCheck();
}

void Board::setSideToMove(int colour) {
    side = colour;
    xside = colour ^ 1;
    ply = 0;
    hply = 0;
    ep = -1;
    key = keyFromScratch();
    forgetCheck();
}

void Board::placementChanged() {
    pieceLists.rebuild(color, piece);
    pawnKey = pawnKeyOfLists(pieceLists);
    for (int colour : {WHITE, BLACK}) occupiedBy[colour] = squaresOfColour(color, colour);
    occupied = occupiedBy[WHITE] | occupiedBy[BLACK];
    for (int colour : {WHITE, BLACK}) {
        pieceMaterial[colour] = materialOfLists(pieceLists, colour);
        pieceSquareSum[colour] = pieceSquareSumOfLists(pieceLists, colour);
    }
    key = keyFromScratch();
    forgetCheck();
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

int Board::rightsWithPiecesAtHome(int rights) const {
    const auto stands = [this](int colour, int kind, int square) {
        return color[square] == colour && piece[square] == kind;
    };
    int possible = 0;
    for (int i = 0; i < CASTLING_RIGHTS; ++i) {
        const int colour = i < 2 ? WHITE : BLACK;
        const CastlingRule& rule = castling.byRight[i];
        if ((rights & rightBit(i)) && stands(colour, KING, rule.kingFrom) && stands(colour, ROOK, rule.rookFrom))
            possible |= rightBit(i);
    }
    return possible;
}

bool Board::enPassantPossible() const {
    const bool whiteToMove = side == WHITE;
    const int expectedRow = whiteToMove ? 2 : 5;  // e.g. e6 after e7-e5
    if (ep < 0 || ep > 63 || rowOf(ep) != expectedRow) return false;
    const int pawnSquare = whiteToMove ? ep + 8 : ep - 8;
    const int originSquare = whiteToMove ? ep - 8 : ep + 8;
    return color[pawnSquare] == xside && piece[pawnSquare] == PAWN && color[ep] == EMPTY &&
           color[originSquare] == EMPTY;
}

bool Board::enPassantCapturable() const {
    // A square read from text may stand on any row; only the row behind a
    // double step has a pawn beside it to look at.
    if (ep < 0 || ep > 63 || rowOf(ep) != (side == WHITE ? 2 : 5)) return false;
    return pawnBeside(side, side == WHITE ? ep + 8 : ep - 8);  // where the double step ended
}

std::uint64_t Board::keyFromScratch() const {
    std::uint64_t sum = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (color[sq] != EMPTY) sum ^= manKey(color[sq], piece[sq], sq);
    if (side == BLACK) sum ^= zobristKeys.blackToMove;
    sum ^= zobristKeys.castling[castle & ALL_CASTLING];
    if (enPassantCapturable()) sum ^= zobristKeys.enPassantFile[fileOf(ep)];
    return sum;
}

namespace {

// A square is empty in both arrays or in neither.
bool squaresAgree(const Board& board) {
    for (int sq = 0; sq < 64; ++sq)
        if ((board.color[sq] == EMPTY) != (board.piece[sq] == EMPTY)) return false;
    return true;
}

// Every listed square holds its own colour and kind, appears once, and its
// index entry points back at its slot, which is what remove and relocate
// trust; as many entries as occupied squares means none is missing.
bool listsMatchSquares(const Board& board) {
    const PieceList& lists = board.pieceLists;
    int occupied = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (board.piece[sq] != EMPTY) ++occupied;
    int listed = 0;
    bool seen[64] = {};
    for (int colour : {WHITE, BLACK}) {
        for (int kind = PAWN; kind <= KING; ++kind) {
            const int count = lists.countOf(colour, kind);
            if (count < 0 || count > PieceList::CAPACITY) return false;
            for (int i = 0; i < count; ++i) {
                const int sq = lists.squareAt(colour, kind, i);
                if (sq < 0 || sq > 63 || seen[sq] || board.color[sq] != colour || board.piece[sq] != kind ||
                    lists.indexOf[sq] != i)
                    return false;
                seen[sq] = true;
            }
            listed += count;
        }
    }
    return listed == occupied;
}

bool oneKingASide(const Board& board) {
    return board.pieceLists.countOf(WHITE, KING) == 1 && board.pieceLists.countOf(BLACK, KING) == 1;
}

bool occupiedSetsAgree(const Board& board) {
    return board.occupied == (board.occupiedBy[WHITE] | board.occupiedBy[BLACK]) &&
           board.occupiedBy[WHITE] == squaresOfColour(board.color, WHITE) &&
           board.occupiedBy[BLACK] == squaresOfColour(board.color, BLACK);
}

// The plies of a search line are history entries too, so ply never exceeds
// hply; the deepest line ends at the leaf ply. The fifty-move clock has no
// upper bound: the controller may play on past a draw, and choosing a side by
// hand empties the history but not the clock.
bool countersInBounds(const Board& board) {
    return board.ply >= 0 && board.ply <= LEAF_PLY && board.ply <= board.hply && board.hply <= HISTORY_SIZE &&
           board.fifty >= 0;
}

}  // namespace

// Each check trusts the ones before it: the lists are read only once the
// squares agree, the sums only once the lists match the squares.
std::string_view Board::brokenInvariant() const {
    if (xside != (side ^ 1) || (side != WHITE && side != BLACK)) return "side to move";
    if (!countersInBounds(*this)) return "counters";
    if (!squaresAgree(*this)) return "squares";
    if (!listsMatchSquares(*this)) return "piece lists";
    if (!oneKingASide(*this)) return "kings";
    if (pawnKey != pawnKeyOfLists(pieceLists)) return "pawn key";
    if (!occupiedSetsAgree(*this)) return "occupied squares";
    for (int colour : {WHITE, BLACK}) {
        if (pieceMaterial[colour] != materialOfLists(pieceLists, colour)) return "material";
        if (pieceSquareSum[colour] != pieceSquareSumOfLists(pieceLists, colour)) return "square values";
    }
    // Every move from or to a king's or rook's home square clears the rights
    // that depend on it, so a right still held has both at home.
    if ((castle & ~ALL_CASTLING) != 0 || rightsWithPiecesAtHome(castle) != castle) return "castling rights";
    // A double step sets the square behind the pawn; every other move clears it.
    if (ep != -1 && !enPassantPossible()) return "en-passant square";
    // Last: the key reads the en-passant square, which must be on the board.
    if (key != keyFromScratch()) return "position key";
    return {};
}

}  // namespace kestrova
