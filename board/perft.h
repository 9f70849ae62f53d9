// Counting the leaves of the legal move tree: the proof of the move rules.
#pragma once

#include <cstdint>

#include "board/board.h"

namespace kestrova {

// Leaves reached by legal moves (those makeMove accepts) at the given depth.
std::int64_t perft(Board& board, int depth);

// The leaves under each legal root move at the given depth (at least 1),
// passed to counted(move, leaves) in generation order; returns their sum.
template <typename Counted>
std::int64_t perftDivided(Board& board, int depth, Counted counted) {
    board.generateMoves();
    std::int64_t total = 0;
    for (int i = board.firstMoveOfPly(); i < board.endOfPly(); ++i) {
        const Move move = board.moveStack[i];
        if (!board.makeMove(move)) continue;
        const std::int64_t leaves = perft(board, depth - 1);
        board.unmakeMove();
        counted(move, leaves);
        total += leaves;
    }
    return total;
}

}  // namespace kestrova
