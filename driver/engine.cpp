#include "driver/engine.h"

#include <new>

namespace kestrova {

// The board scores quiet moves with the searcher's history table, so the
// searcher comes first.
Engine::Engine(SearchReporter& reporter)
    : openingBook(std::make_unique<OpeningBook>()),
      searcher(std::make_unique<Search>(*openingBook, reporter)),
      position(std::make_unique<Board>(searcher->historyScores)) {}

bool Engine::resizeHash(int megabytes) {
    try {
        position->pawnCache.resize(static_cast<std::size_t>(megabytes) * 1024 * 1024 / sizeof(Board::PawnCacheEntry));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void Engine::clearHash() { position->pawnCache.clear(); }

}  // namespace kestrova
