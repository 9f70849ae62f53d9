/*
 * Sifts generated moves by trying them on the board, either stopping at the first legal one or
 * recording them all as target masks and a count.
 */
#include "search/root_moves.h"

namespace kestrova {

std::optional<Move> firstLegalMove(Board& board, int begin, int end) {
    for (int i = begin; i < end; ++i)
        if (board.tryMove(board.moveStack[i])) return board.moveStack[i];
    // An empty range ends here too, with no move tried.
    return std::nullopt;
}

void RootMoves::collect(Board& board) {
    // The searcher reuses one object for each analysis, so the previous root's moves must be
    // cleared first.
    count = 0;
    for (std::uint64_t& targets : legalTargets) targets = 0;
    board.generateMoves();
    for (int i = board.firstMoveOfPly(); i < board.endOfPly(); ++i) {
        const Move move = board.moveStack[i];
        if (!board.tryMove(move)) continue;
        legalTargets[move.from] |= squareBit(move.to);
        ++count;
    }
}

}  // namespace kestrova
