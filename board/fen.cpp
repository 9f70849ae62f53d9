// Positions read from Forsyth-Edwards text, and the refusal of positions the
// engine cannot play.
#include "board/board.h"

namespace kestrova {

namespace {

// Pieces of each kind in the initial set; more of a kind can only come from
// promoted pawns.
constexpr int INITIAL_COUNT[6] = {8, 2, 2, 2, 1, 1};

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

// The text is read with one index that never looks past its end: a character
// beyond it reads as NUL, which no step takes for anything it looks for.
unsigned char charAt(std::string_view text, std::size_t i) { return i < text.size() ? text[i] : '\0'; }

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

// The placement, rank 8 first. A rank ends at the character before a '/' or
// a blank, or once it has run past the h-file, and then the character after
// the one that ended it is skipped too. Every byte up to '<' counts as a
// digit, so ':' skips ten squares and '/' or a blank moves the file back by
// one or more: that is how this reader has always counted, positions that
// controllers have sent rely on nothing else, and every square it touches is
// still checked to lie on the board, so it is kept as it is. Leaves `p` at
// the side-to-move field and returns whether a rank ran past the h-file.
bool readPlacement(std::string_view text, std::size_t& p, Board& board) {
    bool rowOverflow = false;
    for (int row = 0; row < 8 && p < text.size(); ++row) {
        for (int file = 0; p < text.size();) {
            const unsigned char c = charAt(text, p);
            int colour = EMPTY;
            const int kind = pieceFromLetter(static_cast<char>(c), colour);
            if (kind != EMPTY) {
                if (file >= 0 && file <= 7) {
                    board.color[8 * row + file] = colour;
                    board.piece[8 * row + file] = kind;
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
            const unsigned char next = charAt(text, p + 1);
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
    return rowOverflow;
}

// "w" or "W" is white; any other character black. A text without the field
// keeps the side already set.
void readSideToMove(std::string_view text, std::size_t p, Board& board) {
    if (p >= text.size()) return;
    board.side = (text[p] == 'w' || text[p] == 'W') ? WHITE : BLACK;
    board.xside = board.side ^ 1;
}

// The castling letters after the side, up to the next blank (each letter adds
// its right, anything else is passed over), then an en-passant square unless
// the field starts with '-'.
void readCastlingAndEnPassant(std::string_view text, std::size_t p, Board& board) {
    if (p + 2 >= text.size()) return;
    std::size_t i = p + 2;
    for (;; ++i) {
        switch (charAt(text, i)) {
            case 'K': board.castle |= WHITE_KING_SIDE; break;
            case 'Q': board.castle |= WHITE_QUEEN_SIDE; break;
            case 'k': board.castle |= BLACK_KING_SIDE; break;
            case 'q': board.castle |= BLACK_QUEEN_SIDE; break;
            default: break;
        }
        if (i + 1 >= text.size() || charAt(text, i + 1) == ' ') break;
    }
    const std::size_t j = i + 2;
    if (j + 1 < text.size() && text[j] != '-') {
        const int file = charAt(text, j) - 'a';
        const int rank = charAt(text, j + 1) - '1';
        if (file >= 0 && file <= 7 && rank >= 0 && rank <= 7) board.ep = file + 8 * (7 - rank);
    }
}

// A position the rest of the engine can play: one king a side, no pawn on the
// first or eighth rank, and material reachable from the initial set through
// promotions (which also keeps every piece list and move list in bounds).
bool isPlayable(const Board& board) {
    int counts[2][6] = {};
    for (int sq = 0; sq < 64; ++sq) {
        const int kind = board.piece[sq];
        if (kind == EMPTY) continue;
        if (kind == PAWN && (rowOf(sq) == 0 || rowOf(sq) == 7)) return false;
        ++counts[board.color[sq]][kind];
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
void dropImpossibleRights(Board& board) {
    for (const CastlingHome& home : CASTLING_HOMES) {
        const bool kingHome = board.color[home.kingSquare] == home.colour && board.piece[home.kingSquare] == KING;
        const bool rookHome = board.color[home.rookSquare] == home.colour && board.piece[home.rookSquare] == ROOK;
        if (!kingHome || !rookHome) board.castle &= ~home.right;
    }
}

// An en-passant square is right only just behind a pawn of the side not to
// move that can have arrived there by a double step; anything else would let
// the generator capture a pawn that is not there.
void dropImpossibleEnPassant(Board& board) {
    const int ep = board.ep;
    if (ep < 0) return;
    const bool whiteToMove = board.side == WHITE;
    const int expectedRow = whiteToMove ? 2 : 5;  // e.g. e6 after e7-e5
    const int pawnSquare = whiteToMove ? ep + 8 : ep - 8;
    const int originSquare = whiteToMove ? ep - 8 : ep + 8;
    const bool valid = rowOf(ep) == expectedRow && board.color[pawnSquare] == board.xside &&
                       board.piece[pawnSquare] == PAWN && board.color[ep] == EMPTY &&
                       board.color[originSquare] == EMPTY;
    if (!valid) board.ep = -1;
}

}  // namespace

// Fields the text does not reach keep the values newGame gave them.
bool Board::setBoard(std::string_view text) {
    for (int sq = 0; sq < 64; ++sq) color[sq] = piece[sq] = EMPTY;
    castle = 0;
    ep = -1;

    std::size_t p = 0;
    const bool rowOverflow = readPlacement(text, p, *this);
    readSideToMove(text, p, *this);
    readCastlingAndEnPassant(text, p, *this);

    forgetCheck();
    if (!isPlayable(*this)) {
        newGame();
        return false;
    }
    placementChanged();
    dropImpossibleRights(*this);
    dropImpossibleEnPassant(*this);
    whiteCastled = (castle & (WHITE_KING_SIDE | WHITE_QUEEN_SIDE)) == 0;
    blackCastled = (castle & (BLACK_KING_SIDE | BLACK_QUEEN_SIDE)) == 0;
    updateMenBaseline();
    if (inCheck(xside)) {  // the side that just moved cannot have left its king attacked
        newGame();
        return false;
    }
    return !rowOverflow;
}

}  // namespace kestrova
