// Adjudication after every move played: mate, stalemate, repetition, the
// fifty-move rule and insufficient material, announced with a result line.
#pragma once

#include <iosfwd>
#include <optional>

#include "board/board.h"

namespace kestrova {

// The first move of the ply-0 list that is legal, none when the side to move
// has no legal move. Leaves the board as found.
std::optional<Move> firstLegalMove(Board& board);

// Needs the ply-0 list of the current position; leaves the board as found.
// True when the game has ended and a result line was printed.
bool checkGameEnd(Board& board, std::ostream& out);

}  // namespace kestrova
