// Counting the leaves of the legal move tree: the proof of the move rules.
#pragma once

#include <cstdint>

#include "board/board.h"

namespace kestrova {

// Leaves reached by legal moves (those makeMove accepts) at the given depth.
std::int64_t perft(Board& board, int depth);

}  // namespace kestrova
