// What the static evaluation offers: the score of a position, and the
// shelter one file of pawns gives its king, which the king terms add up.
#pragma once

#include "board/board.h"
#include "eval/tables.h"

namespace kestrova {

// The position's score for the side to move, in hundredths of a pawn. Also
// leaves per file the row of each side's least advanced pawn and each side's
// piece material in the board's evaluation fields.
int evaluate(Board& board);

// File index i = file + 1 (1 = a-file ... 8 = h-file). Reads only the two
// rear-pawn-row arrays, which the evaluation fills before it asks. White's
// depth of a row is 7 - row, black's the row itself.
inline int kingShelterWhite(int i, const Board& board) {
    return fileShelter(7 - board.whiteRearPawnRow[i], 7 - board.blackRearPawnRow[i]);
}
inline int kingShelterBlack(int i, const Board& board) {
    return fileShelter(board.blackRearPawnRow[i], board.whiteRearPawnRow[i]);
}

}  // namespace kestrova
