// Analysis: iterative deepening with no clock and no book, and what a status
// request learns about the iteration in progress.
#include "search/search.h"

namespace kestrova {

void Search::analyse(Board& searched) {
    startSearch(searched, nowMs(), 0);
    recordRootMoves();
    analysing = true;
    startTime = nowMs();
    iterationDepth = 1;
    if (rootMoveCount > 0) deepenTo(1, MAX_ANALYSIS_DEPTH, false);
    analysing = false;
    analysisEndMs = nowMs();
}

// The legal root moves, found once by trying each: the search tries them in
// its own order, and a status request must not make moves on a board that is
// in the middle of a line. Promotions share their squares and their legality.
void Search::recordRootMoves() {
    Board& b = *board;
    rootHistoryLength = b.hply;
    rootMoveCount = 0;
    for (std::uint64_t& targets : rootLegalTargets) targets = 0;
    b.generateMoves();
    for (int i = b.firstMoveOfPly(); i < b.endOfPly(); ++i) {
        const Move move = b.moveStack[i];
        if (!b.makeMove(move)) continue;
        b.unmakeMove();
        rootLegalTargets[move.from] |= std::uint64_t{1} << move.to;
        ++rootMoveCount;
    }
}

// The root tries its moves slot by slot, picking the best-scored of the rest
// into the next slot, so the slots before the one on the board hold the moves
// it has finished, the illegal ones among them skipped.
int Search::movesFinishedAtRoot(int slot) const {
    int finished = 0;
    for (int i = 0; i < slot; ++i) {
        const Move& move = board->moveStack[i];
        finished += static_cast<int>(rootLegalTargets[move.from] >> move.to & 1);
    }
    return finished;
}

// While the search is below the root, the root move it is searching is the
// first move of the line on the board, kept in the history at the root's
// length; its slot in the root's list says how far the root has got.
SearchStatus Search::status() const {
    SearchStatus now;
    now.nodes = nodes;
    now.totalMoves = rootMoveCount;
    if (!analysing) {
        now.elapsedMs = analysisEndMs - startTime;
        now.depth = iterationDepth - 1;
        return now;
    }
    now.elapsedMs = nowMs() - startTime;
    now.depth = iterationDepth;
    now.movesLeft = rootMoveCount;
    if (board->hply <= rootHistoryLength) return now;
    const Move& searched = board->history[rootHistoryLength].move;
    int slot = 0;
    while (slot < board->firstMove[1] &&
           !(board->moveStack[slot].sameSquares(searched) && board->moveStack[slot].promote == searched.promote))
        ++slot;
    now.movesLeft -= movesFinishedAtRoot(slot);
    now.current = searched;
    return now;
}

}  // namespace kestrova
