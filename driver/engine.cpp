#include "driver/engine.h"

namespace kestrova {

// The board scores quiet moves with the searcher's history table, so the
// searcher comes first.
Engine::Engine(SearchReporter& reporter)
    : openingBook(std::make_unique<OpeningBook>()),
      searcher(std::make_unique<Search>(*openingBook, reporter)),
      position(std::make_unique<Board>(searcher->historyScores)) {}

}  // namespace kestrova
