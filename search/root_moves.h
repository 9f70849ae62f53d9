// The moves of the root position: which of the generated moves are legal,
// and what the search learnt of them.
//
// Moves are tried here as the search tries them (Board::tryMove), which is
// not free of effects: a capture tried moves the captured man to the end of
// its piece list, and the generator visits men in list order. Each caller
// tries exactly the moves it always has, so that the searches that follow
// count the same nodes.
#pragma once

#include <cstdint>
#include <optional>

#include "board/board.h"

namespace kestrova {

// The first legal move in slots [begin, end) of the board's move stack, in
// slot order, trying moves only up to that one; none when no move is legal.
std::optional<Move> firstLegalMove(Board& board, int begin, int end);

// The first legal move of the ply-0 list, none when the side to move has no
// legal move.
inline std::optional<Move> firstLegalRootMove(Board& board) { return firstLegalMove(board, 0, board.firstMove[1]); }

// Every legal move of the root, found once by trying each, kept as a mask of
// target squares per from-square: cheap to ask while the board is in the
// middle of a line, where no move may be tried. Promotions to different
// pieces share their squares and their legality: the mask holds their squares
// once, the count has each of them.
class RootMoves {
public:
    // Generates the root's moves and tries every one.
    void collect(Board& board);

    bool contains(const Move& move) const { return (legalTargets[move.from] >> move.to & 1) != 0; }
    int size() const { return count; }

private:
    std::uint64_t legalTargets[64] = {};
    int count = 0;
};

}  // namespace kestrova
