// Moves as coordinate text (e2e4, e1g1, e7e8q): writing a move, reading the
// squares of a text, and finding the move a text names among the root moves.
#pragma once

#include <string>
#include <string_view>

#include "board/board.h"

namespace kestrova {

std::string toText(const Move& move);

// The from- and to-squares a coordinate text names; false unless its first
// four characters are a file letter a-h, a rank digit 1-8, a file letter and a
// rank digit.
bool parseSquares(std::string_view text, int& from, int& to);

// Index in the board's ply-0 list of the move a coordinate text names, or -1:
// the first generated move with the text's squares, and for a promotion the
// piece its fifth character names ("n", "b", "r"; anything else, or nothing,
// is a queen). Whether the move is legal is makeMove's to say.
int findMove(const Board& board, std::string_view text);

}  // namespace kestrova
