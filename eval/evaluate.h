// What the static evaluation offers: the score of a position, and the
// shelter one file of pawns gives its king, which the king terms add up.
#pragma once

#include "board/board.h"
#include "eval/tables.h"

namespace kestrova {

// The position's score for the side to move, in hundredths of a pawn.
int evaluate(Board& board);

// Per file the row of each side's least advanced pawn, at index file + 1
// (1 = a-file ... 8 = h-file; the borders 0 and 9 hold no pawn). A file
// without a white pawn reads 0, one without a black pawn 7.
struct RearPawnRows {
    int white[10];
    int black[10];
};
RearPawnRows rearPawnRows(const Board& board);

// The shelter one file of pawns gives a king, from the rows at file index i.
// White's depth of a row is 7 - row, black's the row itself.
inline int kingShelterWhite(int i, const RearPawnRows& rows) {
    return fileShelter(7 - rows.white[i], 7 - rows.black[i]);
}
inline int kingShelterBlack(int i, const RearPawnRows& rows) { return fileShelter(rows.black[i], rows.white[i]); }

}  // namespace kestrova
