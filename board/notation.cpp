/*
 * Converts between moves and coordinate text, with one helper deciding which square is named
 * second, so writing and lookup agree on castling. Lookup parses the two squares, then scans the
 * ply-0 stretch of the move stack, which must already be generated for the current position.
 * Nothing here changes the board.
 */
#include "board/notation.h"

namespace kestrova {

namespace {

constexpr char FILE_LETTERS[] = "abcdefgh";

void appendSquare(std::string& text, int square) {
    text += FILE_LETTERS[fileOf(square)];
    // Row 0 is the eighth rank, so digits fall as rows rise: square 52 is file 4, row 6, giving
    // "e2".
    text += static_cast<char>('8' - rowOf(square));
}

char promotionLetter(int kind) {
    switch (kind) {
        case KNIGHT: return 'n';
        case BISHOP: return 'b';
        case ROOK: return 'r';
        default: return 'q';
    }
}

int promotionFromLetter(char letter) {
    switch (letter) {
        case 'n': return KNIGHT;
        case 'b': return BISHOP;
        case 'r': return ROOK;
        default: return QUEEN;
    }
}

// The square a move's text names second.
int writtenTarget(const Move& move, CastlingText castling) {
    return castling == CastlingText::KING_TAKES_ROOK && (move.bits & CASTLE) ? move.promote : move.to;
}

}  // namespace

std::string toText(const Move& move, CastlingText castling) {
    std::string text;
    text.reserve(5);
    appendSquare(text, move.from);
    appendSquare(text, writtenTarget(move, castling));
    // The flag decides, not a nonzero promote, because castling keeps its rook's square there.
    if (move.bits & PROMOTION) text += promotionLetter(move.promote);
    return text;
}

bool parseSquares(std::string_view text, int& from, int& to) {
    // Longer text passes, leaving a fifth character to the caller; on failure from and to stay
    // untouched.
    if (text.size() < 4) return false;
    const auto isFile = [](char c) { return c >= 'a' && c <= 'h'; };
    const auto isRank = [](char c) { return c >= '1' && c <= '8'; };
    if (!isFile(text[0]) || !isRank(text[1]) || !isFile(text[2]) || !isRank(text[3])) return false;
    from = (text[0] - 'a') + 8 * ('8' - text[1]);
    to = (text[2] - 'a') + 8 * ('8' - text[3]);
    return true;
}

// A pawn move's promotions follow its first one in the list, so the wanted
// piece is looked for from there on.
int findMove(const Board& board, std::string_view text, CastlingText castling) {
    int from = 0, to = 0;
    if (!parseSquares(text, from, to)) return -1;
    const int end = board.firstMove[1];
    int i = 0;
    while (i < end && !(board.moveStack[i].from == from && writtenTarget(board.moveStack[i], castling) == to)) ++i;
    if (i == end || !(board.moveStack[i].bits & PROMOTION)) return i == end ? -1 : i;
    const int wanted = promotionFromLetter(text.size() > 4 ? text[4] : 'q');
    for (int j = i; j < end; ++j) {
        const Move& move = board.moveStack[j];
        if (move.from == from && move.to == to && move.promote == wanted) return j;
    }
    // Reached when the wanted piece is not listed: the first promotion found stands in for it.
    return i;
}

}  // namespace kestrova
