// The UCI "position" command: the initial position or a Forsyth-Edwards text,
// then the moves played from there, set up on the game's board. A command
// that cannot be carried out whole is refused with its reason, and the board
// is left to the caller to restore.
#pragma once

#include <string>
#include <string_view>

#include "board/notation.h"
#include "driver/engine.h"

namespace kestrova {

// What set the board up, for the caller to decide about the book.
struct PositionSetup {
    bool fromInitialPosition = false;
    std::string refusal;  // empty when every part was taken
};

// `arguments` is the line after the word "position". On success the engine
// holds the position with its moves as game history; on refusal it is in no
// defined state. Under Chess960's castling text the castling field may name
// the rooks' files, and castling moves are the king taking its rook.
PositionSetup setUpPosition(Engine& engine, std::string_view arguments, CastlingText castling);

}  // namespace kestrova
