// The opening book: the game's moves so far, as text, are matched against the
// beginnings of the built-in lines, and one of the moves the matching lines
// continue with is drawn at random, weighted by how many lines support it.
#pragma once

#include <optional>
#include <random>
#include <string_view>

#include "board/board.h"

namespace kestrova {

// Where the book's remarks go (a line of the book it cannot read): each
// protocol frames them as it frames what it does not know.
class BookRemarks {
public:
    virtual void remark(std::string_view text) = 0;

protected:
    ~BookRemarks() = default;
};

// The moves that continue the game in the book, each with its number of
// supporting lines, in the order of their first line.
struct BookCandidates {
    static constexpr int CAPACITY = 50;
    Move moves[CAPACITY];
    int counts[CAPACITY] = {};
    int size = 0;
    int total = 0;
};

class OpeningBook {
public:
    // A book move for the board's game, or none. Only moves that makeMove
    // accepts are candidates; trying them reorders the piece lists as any
    // move tried does (search/root_moves.h), which the searches that follow a
    // probe have always seen.
    std::optional<Move> probe(Board& board, BookRemarks& remarks);

    // The probe's two halves, apart so that the draw can be tested.
    BookCandidates candidates(Board& board, BookRemarks& remarks) const;
    // The candidate that a draw r in [0, total) selects.
    static Move choose(const BookCandidates& found, int r);

private:
    std::optional<std::mt19937_64> random;  // seeded from the clock on first use
};

}  // namespace kestrova
