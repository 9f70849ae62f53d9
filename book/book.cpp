#include "book/book.h"

#include <chrono>
#include <string>

#include "book/book_lines.h"
#include "board/notation.h"

namespace kestrova {

namespace {

// Past this many half-moves no book line can still apply.
constexpr int BOOK_HORIZON = 25;

// The game so far in the book's format: moves separated by single blanks.
std::string gameText(const Board& board) {
    std::string text;
    for (int i = 0; i < board.hply; ++i) {
        if (i > 0) text += ' ';
        text += toText(board.history[i].move);
    }
    return text;
}

}  // namespace

// Every line that continues the game votes for its next move.
BookCandidates OpeningBook::candidates(Board& board, BookRemarks& remarks) const {
    BookCandidates found;
    if (board.hply > BOOK_HORIZON) return found;
    const std::string game = gameText(board);
    const std::size_t length = game.size();
    for (std::string_view line : OPENING_LINES) {
        if (!line.starts_with(game)) continue;
        const std::size_t begin = length == 0 ? 0 : length + 1;
        if (length > 0 && line.size() <= length) continue;  // played out to its end
        if (line.size() < begin + 4) {
            remarks.remark("Book error:*" + std::string(line) + "*");
            continue;
        }
        const int index = findMove(board, line.substr(begin, 4));
        if (index < 0) continue;
        const Move move = board.moveStack[index];
        // A book move can be illegal when the history does not describe the
        // board, as after "white" or "black" emptied it; such a move would
        // be announced and never played.
        if (!board.tryMove(move)) continue;
        int slot = 0;
        while (slot < found.size && !found.moves[slot].sameSquares(move)) ++slot;
        if (slot == found.size) {
            if (found.size == BookCandidates::CAPACITY) continue;
            found.moves[found.size++] = move;
        }
        ++found.counts[slot];
        ++found.total;
    }
    return found;
}

Move OpeningBook::choose(const BookCandidates& found, int r) {
    for (int i = 0; i < found.size; ++i) {
        r -= found.counts[i];
        if (r < 0) return found.moves[i];
    }
    return found.moves[found.size - 1];
}

std::optional<Move> OpeningBook::probe(Board& board, BookRemarks& remarks) {
    const BookCandidates found = candidates(board, remarks);
    if (found.total == 0) return std::nullopt;
    if (!random) random.emplace(std::chrono::steady_clock::now().time_since_epoch().count());
    const double u = std::uniform_real_distribution<double>(0.0, 1.0)(*random);
    const int r = static_cast<int>(u * found.total);
    return choose(found, r < found.total ? r : found.total - 1);
}

}  // namespace kestrova
