// The main search's side of its helpers, and a helper's own search.
#include "search/search.h"

namespace kestrova {

int Search::setThreads(int count) {
    helpersInSearch = nullptr;
    if (count <= 1) {
        helpers.reset();
        return 1;
    }
    if (!helpers) helpers = std::make_unique<HelperThreads>(book);
    return helpers->resize(count - 1) + 1;
}

std::int64_t Search::nodesOfAllThreads() const {
    return helpersInSearch != nullptr ? nodes + helpersInSearch->nodes() : nodes;
}

// The helpers search only with the table, through which alone they help,
// and only at full strength: every rating below it was measured on one
// thread. They are stopped as soon as the main search has ended, before its
// move is reported, so that every thread's nodes are counted.
void Search::deepenWithHelpers(const SearchLimits& limits) {
    const bool fullStrength = limits.analysis || !limits.strength.weakens();
    if (tableInUse != nullptr && fullStrength && helpers && helpers->count() > 0) helpersInSearch = helpers.get();
    if (helpersInSearch == nullptr) return deepen();
    helpersInSearch->start(*board, *tableInUse, limits.searchMoves);
    deepen();
    helpersInSearch->stop();
}

// With no limits of its own, a helper searches until it is told to stop.
// It searches for the best line alone: the main search finds the others.
void Search::beginHelping(const HelpRequest& request, Board& own) {
    own.copyGameFrom(*request.root);
    startSearch(SearchLimits{}, own);
    countedNodes.store(0, std::memory_order_relaxed);
    helperStop = request.stop;
    depthsInProgress = request.depths;
    tableInUse = request.table;
    root.start(own, *request.choice, 1, 1, false);
}

void Search::help() {
    for (iterationDepth = depthsInProgress->enterNextFor(0); iterationDepth < MAX_PLY;
         iterationDepth = depthsInProgress->enterNextFor(iterationDepth)) {
        searchIteration();
        depthsInProgress->leave(iterationDepth);
        if (stopped) break;
    }
    countedNodes.store(nodes, std::memory_order_relaxed);
}

}  // namespace kestrova
