// Positions read from Forsyth-Edwards text, and the refusal of positions the
// engine cannot play.
#include "board/board.h"

namespace kestrova {

namespace {

// Pieces of each kind in the initial set; more of a kind can only come from
// promoted pawns.
constexpr int INITIAL_COUNT[6] = {8, 2, 2, 2, 1, 1};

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
// one or more: that is how this reader has always counted, and positions that
// controllers have sent rely on nothing else, so it is kept as it is. A piece
// goes on square 8 * rank + file as counted, so a file moved back before the
// a-file reaches into the rank above (after an overlong rank, the next one's
// leading '/' puts its first piece on the h-file of the rank before); only a
// square off the board is left out. The refusal rules judge the result like
// any other position. Leaves `p` at the side-to-move field and returns
// whether a rank ran past the h-file.
bool readPlacement(std::string_view text, std::size_t& p, Board& board) {
    bool rowOverflow = false;
    for (int row = 0; row < 8 && p < text.size(); ++row) {
        for (int file = 0; p < text.size();) {
            const unsigned char c = charAt(text, p);
            int colour = EMPTY;
            const int kind = pieceFromLetter(static_cast<char>(c), colour);
            if (kind != EMPTY) {
                const int square = 8 * row + file;
                if (square >= 0 && square < 64) {
                    board.color[square] = colour;
                    board.piece[square] = kind;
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

}  // namespace

// Fields the text does not reach keep the values newGame gave them.
bool Board::setBoard(std::string_view text) {
    for (int sq = 0; sq < 64; ++sq) color[sq] = piece[sq] = EMPTY;
    castle = 0;
    castling = CastlingRules{};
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
    // A text may claim rights and an en-passant square its placement cannot
    // have; they are dropped rather than refused.
    castle = rightsWithPiecesAtHome(castle);
    if (!enPassantPossible()) ep = -1;
    setCastledFromRights();
    updateMenBaseline();
    key = keyFromScratch();
    if (inCheck(xside)) {  // the side that just moved cannot have left its king attacked
        newGame();
        return false;
    }
    return !rowOverflow;
}

}  // namespace kestrova
