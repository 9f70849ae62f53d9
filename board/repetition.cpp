#include "board/board.h"

namespace kestrova {

// Walking back move by move, a per-square balance counts how often each
// square was left and entered; the number of unbalanced squares returns to
// zero exactly where the moves taken back have undone one another.
int Board::repetitions(int enough, bool sameSideToMove) const {
    int balance[64] = {};
    int unbalanced = 0;
    int found = 0;
    const int oldest = hply - 1 - fifty > 0 ? hply - 1 - fifty : 0;
    for (int j = hply - 1; j >= oldest && found < enough; --j) {
        const Move& m = history[j].move;
        unbalanced += ++balance[m.from] == 0 ? -1 : 1;
        unbalanced += --balance[m.to] == 0 ? -1 : 1;
        const bool sameSide = (hply - j) % 2 == 0;
        if (unbalanced == 0 && (sameSide || !sameSideToMove)) ++found;
    }
    return found;
}

}  // namespace kestrova
