#include "driver/xboard_result.h"

#include <ostream>

#include "search/root_moves.h"

namespace kestrova {

// The draw is claimed when the position stands for the fourth time. The
// search's quick count of occupied squares is never below the exact count
// (no castling, capture or pawn move lies between two equal positions), so
// it spares the exact count's walk back through the game in most positions.
bool checkGameEnd(Board& board, std::ostream& out) {
    bool ended = true;
    if (!firstLegalRootMove(board)) {
        if (board.inCheck(board.side)) {
            out << (board.side == WHITE ? "0-1 {White mated}\n" : "1-0 {Black mated}\n");
        } else {
            out << "1/2-1/2 {Stalemate}\n";
        }
    } else if (board.fifty > 3 && board.repetitions(3) == 3 && board.sameEarlierPositions() == 3) {
        out << "1/2-1/2 {Draw by repetition}\n";
    } else if (board.fifty >= 100) {
        out << "1/2-1/2 {Draw by fifty move rule}\n";
    } else if (board.insufficientMaterial()) {
        out << "1/2-1/2 {Draw insufficient material}\n";
    } else {
        ended = false;
    }
    out.flush();
    return ended;
}

}  // namespace kestrova
