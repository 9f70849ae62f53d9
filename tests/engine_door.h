// The tests' own door into the engine: the board, the searcher and the
// book, which the front ends reach only through the engine's verbs.
#pragma once

#include "driver/engine.h"

namespace kestrova {

struct EngineTestDoor {
    static Board& board(Engine& engine) { return *engine.board; }
    static Search& search(Engine& engine) { return *engine.searcher; }
    static OpeningBook& book(Engine& engine) { return *engine.openingBook; }
};

// The same through a front end that holds the engine.
template <class Loop>
Board& boardOf(Loop& loop) {
    return EngineTestDoor::board(loop.engineForTests());
}

template <class Loop>
Search& searchOf(Loop& loop) {
    return EngineTestDoor::search(loop.engineForTests());
}

}  // namespace kestrova
