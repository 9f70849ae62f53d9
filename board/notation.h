// Moves as coordinate text (e2e4, e1g1, e7e8q): writing a move, reading the
// squares of a text, and finding the move a text names among the root moves.
#pragma once

#include <string>
#include <string_view>

#include "board/board.h"

namespace kestrova {

// How castling is written: as the king's move (e1g1), standard chess's form,
// or as the king taking its own rook (e1h1), Chess960's form. A castling whose
// king does not start on the e-file with its rook in the corner has only the
// second form, and has it in both.
enum class CastlingText { KING_MOVE, KING_TAKES_ROOK };

std::string toText(const Move& move, CastlingText castling = CastlingText::KING_MOVE);

// The from- and to-squares a coordinate text names; false unless its first
// four characters are a file letter a-h, a rank digit 1-8, a file letter and a
// rank digit.
bool parseSquares(std::string_view text, int& from, int& to);

// Index in the board's ply-0 list of the move a coordinate text names, or -1:
// the first generated move with the text's squares, and for a promotion the
// piece its fifth character names ("n", "b", "r"; anything else, or nothing,
// is a queen); castling by its text in the given form. Whether the move is
// legal is makeMove's to say.
int findMove(const Board& board, std::string_view text, CastlingText castling = CastlingText::KING_MOVE);

}  // namespace kestrova
