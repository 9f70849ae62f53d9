// Castling rights of a Chess960 position read from its castling field, and
// what the evaluation takes from rights for a position set up from text.
#include <string>

#include "board/board.h"

namespace kestrova {

namespace {

constexpr const char* COLOUR_NAMES[2] = {"white", "black"};

std::string fileName(int file) { return std::string(1, static_cast<char>('a' + file)); }

// The file of the rook farthest from the king on one side of it, on the
// king's rank, or -1.
int outermostRook(const Board& board, int colour, int king, bool kingSide) {
    const int rankStart = king - fileOf(king);
    const int step = kingSide ? -1 : 1;
    for (int file = kingSide ? 7 : 0; file != fileOf(king); file += step) {
        const int square = rankStart + file;
        if (board.color[square] == colour && board.piece[square] == ROOK) return file;
    }
    return -1;
}

}  // namespace

void Board::setCastledFromRights() {
    whiteCastled = (castle & (WHITE_KING_SIDE | WHITE_QUEEN_SIDE)) == 0;
    blackCastled = (castle & (BLACK_KING_SIDE | BLACK_QUEEN_SIDE)) == 0;
}

// Each letter gives one right: its case the colour, K or Q the outermost rook
// on that side of the king, a file letter the rook on that file, whose side of
// the king decides which right it is.
std::string Board::setChess960Castling(std::string_view field) {
    CastlingRules rules;
    int rights = 0;
    for (const char letter : field == "-" ? std::string_view() : field) {
        const bool upper = letter >= 'A' && letter <= 'Z';
        const int colour = upper ? WHITE : BLACK;
        const char lower = upper ? static_cast<char>(letter - 'A' + 'a') : letter;
        const std::string name = COLOUR_NAMES[colour];
        const std::string rightName(1, letter);
        const int king = pieceLists.kingSquare(colour);
        const int firstRank = colour == WHITE ? rowOf(A1) : rowOf(A8);
        if (lower != 'k' && lower != 'q' && (lower < 'a' || lower > 'h'))
            return "the castling letter " + rightName + " is no right";
        if (rowOf(king) != firstRank)
            return "the castling right " + rightName + " needs the " + name + " king on its first rank";
        int rookFile = -1;
        if (lower == 'k' || lower == 'q') {
            rookFile = outermostRook(*this, colour, king, lower == 'k');
            if (rookFile < 0)
                return "the castling right " + rightName + " needs a " + name + " rook between its king and the " +
                       (lower == 'k' ? "h" : "a") + "-file";
        } else {
            rookFile = lower - 'a';
            const int square = king - fileOf(king) + rookFile;
            if (color[square] != colour || piece[square] != ROOK)
                return "the castling right " + rightName + " needs a " + name + " rook on " + fileName(rookFile) +
                       (colour == WHITE ? "1" : "8");
        }
        const bool kingSide = rookFile > fileOf(king);
        const int right = rightIndex(colour, kingSide);
        if ((rights & rightBit(right)) != 0)
            return "the castling field gives " + name + " two rights on the " + (kingSide ? "king" : "queen") +
                   "'s side";
        rights |= rightBit(right);
        rules.byRight[right] = castlingRule(colour, kingSide, king, king - fileOf(king) + rookFile);
    }
    rules.updateKeptRights();
    castling = rules;
    castle = rights;
    key = keyFromScratch();
    setCastledFromRights();
    return {};
}

}  // namespace kestrova
