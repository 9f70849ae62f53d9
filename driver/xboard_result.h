// Adjudication after every move played: mate, stalemate, repetition, the
// fifty-move rule and insufficient material, announced with xboard's result
// line.
#pragma once

#include <iosfwd>

#include "driver/engine.h"

namespace kestrova {

// Leaves the position as found, up to the piece-list order that trying moves
// leaves (search/root_moves.h). True when the game has ended and a result
// line was printed.
bool checkGameEnd(Engine& engine, std::ostream& out);

}  // namespace kestrova
