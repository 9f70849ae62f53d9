// What a status request learns about an analysis: the iteration in progress,
// the root moves it has finished and the one it is searching.
#include "search/search.h"

namespace kestrova {

// The root tries its moves slot by slot, picking the best-scored of the rest
// into the next slot, so the slots before the one on the board hold the moves
// it has finished, the illegal ones among them skipped.
int Search::movesFinishedAtRoot(int slot) const {
    int finished = 0;
    for (int i = 0; i < slot; ++i) finished += static_cast<int>(root.isLegal(board->moveStack[i]));
    return finished;
}

// While the search is below the root, the root move it is searching is the
// first move of the line on the board, kept in the history at the root's
// length; its slot in the root's list says how far the root has got.
SearchStatus Search::status() const {
    SearchStatus now;
    now.nodes = nodesOfAllThreads();
    now.totalMoves = root.legalCount();
    if (!analysing) {
        now.elapsedMs = analysisEndMs - startTime;
        now.depth = iterationDepth - 1;
        return now;
    }
    now.elapsedMs = nowMs() - startTime;
    now.depth = iterationDepth;
    now.movesLeft = root.legalCount();
    if (board->hply <= rootHistoryLength) return now;
    const Move& searched = board->history[rootHistoryLength].move;
    int slot = 0;
    while (slot < board->firstMove[1] && !board->moveStack[slot].sameMove(searched)) ++slot;
    now.movesLeft -= movesFinishedAtRoot(slot);
    now.current = searched;
    return now;
}

}  // namespace kestrova
