// Adjudication after every move played: mate, stalemate, repetition, the
// fifty-move rule and insufficient material, announced with xboard's result
// line.
#pragma once

#include <iosfwd>

#include "board/board.h"

namespace kestrova {

// Needs the ply-0 list of the current position; leaves the board as found,
// up to the piece-list order that trying moves leaves (search/root_moves.h).
// True when the game has ended and a result line was printed.
bool checkGameEnd(Board& board, std::ostream& out);

}  // namespace kestrova
