#include "board/perft.h"

namespace kestrova {

std::int64_t perft(Board& board, int depth) {
    if (depth == 0) return 1;
    board.generateMoves();
    std::int64_t leaves = 0;
    for (int i = board.firstMoveOfPly(); i < board.endOfPly(); ++i) {
        // The last ply's moves are only counted, so they need not be played.
        if (depth == 1) {
            leaves += board.isLegal(board.moveStack[i]);
            continue;
        }
        if (!board.makeMove(board.moveStack[i])) continue;
        leaves += perft(board, depth - 1);
        board.unmakeMove();
    }
    return leaves;
}

}  // namespace kestrova
