// Board construction, the initial position, and positions read from
// Forsyth-Edwards text.
#include "board/board.h"

#include <cassert>

#include "board/geometry.h"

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

// Pieces of each kind in the initial set; more of a kind can only come from
// promoted pawns.
constexpr int INITIAL_COUNT[6] = {8, 2, 2, 2, 1, 1};

int pieceFromLetter(char letter, int& colour) {
    colour = (letter >= 'a' && letter <= 'z') ? BLACK : WHITE;
    switch (letter | 0x20) {
        case 'p': return PAWN;
        case 'n': return KNIGHT;
        case 'b': return BISHOP;
        case 'r': return ROOK;
        case 'q': return QUEEN;
        case 'k': return KING;
        default: return EMPTY;
    }
}

// The king and rook squares each castling right needs.
struct CastlingHome {
    int right, colour, kingSquare, rookSquare;
};
constexpr CastlingHome CASTLING_HOMES[4] = {
    {WHITE_KING_SIDE, WHITE, E1, H1},
    {WHITE_QUEEN_SIDE, WHITE, E1, A1},
    {BLACK_KING_SIDE, BLACK, E8, H8},
    {BLACK_QUEEN_SIDE, BLACK, E8, A8},
};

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
    pieceLists.rebuild(color, piece);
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

void Board::updateMenBaseline() {
    whiteMenBaseline = 0;
    blackMenBaseline = 0;
    for (int kind = PAWN; kind <= QUEEN; ++kind) {
        whiteMenBaseline += pieceLists.countOf(WHITE, kind);
        blackMenBaseline += pieceLists.countOf(BLACK, kind);
    }
}

// The reader walks the text with one index and never looks past its end: a
// text that ends early leaves the fields not yet read as newGame set them.
bool Board::setBoard(std::string_view text) {
    const auto at = [&](std::size_t i) -> unsigned char { return i < text.size() ? text[i] : '\0'; };
    for (int sq = 0; sq < 64; ++sq) color[sq] = piece[sq] = EMPTY;
    castle = 0;
    ep = -1;

    bool rowOverflow = false;
    std::size_t p = 0;
    for (int row = 0; row < 8 && p < text.size(); ++row) {
        for (int file = 0; p < text.size();) {
            const unsigned char c = at(p);
            int colour = EMPTY;
            const int kind = pieceFromLetter(static_cast<char>(c), colour);
            if (kind != EMPTY) {
                if (file >= 0 && file <= 7) {
                    color[8 * row + file] = colour;
                    piece[8 * row + file] = kind;
                }
                ++file;
            } else if (c <= '<') {
                file += c - '0';  // a digit skips that many empty squares
            } else {
                ++file;
            }
            if (p + 1 >= text.size()) {  // the text ends with the placement
                p = text.size();
                break;
            }
            const unsigned char next = at(p + 1);
            if (next == '/' || next == ' ') {
                p += 2;
                break;
            }
            if (file > 7) {
                rowOverflow = true;
                p += 2;
                break;
            }
            ++p;
        }
    }

    if (p < text.size()) {
        side = (text[p] == 'w' || text[p] == 'W') ? WHITE : BLACK;
        xside = side ^ 1;
    }

    if (p + 2 < text.size()) {
        std::size_t i = p + 2;
        for (;; ++i) {
            switch (at(i)) {
                case 'K': castle |= WHITE_KING_SIDE; break;
                case 'Q': castle |= WHITE_QUEEN_SIDE; break;
                case 'k': castle |= BLACK_KING_SIDE; break;
                case 'q': castle |= BLACK_QUEEN_SIDE; break;
                default: break;
            }
            if (i + 1 >= text.size() || at(i + 1) == ' ') break;
        }
        const std::size_t j = i + 2;
        if (j + 1 < text.size() && text[j] != '-') {
            const int file = at(j) - 'a';
            const int rank = at(j + 1) - '1';
            if (file >= 0 && file <= 7 && rank >= 0 && rank <= 7) ep = file + 8 * (7 - rank);
        }
    }

    forgetCheck();
    if (!isPlayable()) {
        newGame();
        return false;
    }
    pieceLists.rebuild(color, piece);
    dropImpossibleRights();
    dropImpossibleEnPassant();
    whiteCastled = (castle & (WHITE_KING_SIDE | WHITE_QUEEN_SIDE)) == 0;
    blackCastled = (castle & (BLACK_KING_SIDE | BLACK_QUEEN_SIDE)) == 0;
    updateMenBaseline();
    if (inCheck(xside)) {  // the side that just moved cannot have left its king attacked
        newGame();
        return false;
    }
    return !rowOverflow;
}

// A position the rest of the engine can play: one king a side, no pawn on the
// first or eighth rank, and material reachable from the initial set through
// promotions (which also keeps every piece list and move list in bounds).
bool Board::isPlayable() const {
    int counts[2][6] = {};
    for (int sq = 0; sq < 64; ++sq) {
        if (piece[sq] == EMPTY) continue;
        if (piece[sq] == PAWN && (rowOf(sq) == 0 || rowOf(sq) == 7)) return false;
        ++counts[color[sq]][piece[sq]];
    }
    for (const auto& sideCounts : counts) {
        if (sideCounts[KING] != 1 || sideCounts[PAWN] > 8) return false;
        int promoted = 0;
        for (int kind = KNIGHT; kind <= QUEEN; ++kind)
            if (sideCounts[kind] > INITIAL_COUNT[kind]) promoted += sideCounts[kind] - INITIAL_COUNT[kind];
        if (sideCounts[PAWN] + promoted > 8) return false;
    }
    return true;
}

// Castling code moves the rook of a right without looking, so a right whose
// king or rook is not at home must go.
void Board::dropImpossibleRights() {
    for (const CastlingHome& home : CASTLING_HOMES) {
        const bool kingHome = color[home.kingSquare] == home.colour && piece[home.kingSquare] == KING;
        const bool rookHome = color[home.rookSquare] == home.colour && piece[home.rookSquare] == ROOK;
        if (!kingHome || !rookHome) castle &= ~home.right;
    }
}

// An en-passant square is right only just behind a pawn of the side not to
// move that can have arrived there by a double step; anything else would let
// the generator capture a pawn that is not there.
void Board::dropImpossibleEnPassant() {
    if (ep < 0) return;
    const int expectedRow = side == WHITE ? 2 : 5;        // e.g. e6 after e7-e5
    const int pawnSquare = side == WHITE ? ep + 8 : ep - 8;
    const int originSquare = side == WHITE ? ep - 8 : ep + 8;
    const bool valid = rowOf(ep) == expectedRow && color[pawnSquare] == xside && piece[pawnSquare] == PAWN &&
                       color[ep] == EMPTY && color[originSquare] == EMPTY;
    if (!valid) ep = -1;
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
    return listed == occupied;
}

}  // namespace kestrova
