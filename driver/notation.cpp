/*
 * Moves become coordinate text and back, with row 0 as rank 8 in both directions. Reading checks
 * the squares first, then looks the pair up among the board's ply-0 moves, which must already be
 * generated.
 */
#include "driver/notation.h"

namespace kestrova {

namespace {

constexpr char FILE_LETTERS[] = "abcdefgh";

void appendSquare(std::string& text, int square) {
    text += FILE_LETTERS[fileOf(square)];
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

}  // namespace

std::string toText(const Move& move) {
    std::string text;
    text.reserve(5);
    appendSquare(text, move.from);
    appendSquare(text, move.to);
    if (move.bits & PROMOTION) text += promotionLetter(move.promote);
    return text;
}

std::string toText(const HistoryEntry& entry) { return toText(entry.move); }

bool parseSquares(std::string_view text, int& from, int& to) {
    if (text.size() < 4) return false;
    const auto isFile = [](char c) { return c >= 'a' && c <= 'h'; };
    const auto isRank = [](char c) { return c >= '1' && c <= '8'; };
    if (!isFile(text[0]) || !isRank(text[1]) || !isFile(text[2]) || !isRank(text[3])) return false;
    // For "e2e4", from is 4 + 8 * 6 = 52 and to is 4 + 8 * 4 = 36; a refused text leaves both
    // untouched.
    from = (text[0] - 'a') + 8 * ('8' - text[1]);
    to = (text[2] - 'a') + 8 * ('8' - text[3]);
    return true;
}

int parseMove(const Board& board, std::string_view text) {
    int from = 0, to = 0;
    if (!parseSquares(text, from, to)) return -1;
    for (int i = 0; i < board.firstMove[1]; ++i) {
        const Move& move = board.moveStack[i];
        // Promotions to different pieces share both squares, so the first match settles it;
        // characters after the fourth are ignored.
        if (move.from == from && move.to == to) return (move.bits & PROMOTION) ? -1 : i;
    }
    return -1;
}

}  // namespace kestrova
