// Moves as coordinate text (e2e4, e1g1, e7e8q) in both directions.
#pragma once

#include <string>
#include <string_view>

#include "board/board.h"

namespace kestrova {

std::string toText(const Move& move);
std::string toText(const HistoryEntry& entry);

// Index in the ply-0 list of the board of the non-promotion move with the
// squares of a four-character text, or -1.
int parseMove(const Board& board, std::string_view text);

// The from- and to-squares a coordinate text names; false when the first four
// characters are not a file letter, a rank digit, a file letter, a rank digit.
bool parseSquares(std::string_view text, int& from, int& to);

}  // namespace kestrova
