// How often the current position has stood on the board before: a quick
// count of occupied squares for the search, and the exact count of the draw
// rule for the game.
#include <array>
#include <cassert>

#include "board/board.h"

namespace kestrova {

namespace {

// What makes two positions the same for the draw rule: the same men on the
// same squares, the same side to move, the same castling rights and the same
// en-passant capture.
struct PositionKey {
    std::array<signed char, 64> men;
    int side;
    int castle;
    int enPassant;
    bool operator==(const PositionKey&) const = default;
};

// A double step that no pawn can take makes no other position. One that a
// pawn stands ready to take counts even when that pawn is pinned, so that a
// doubtful case is never claimed as a repetition.
int enPassantTarget(const Board& board) { return board.enPassantCapturable() ? board.ep : -1; }

PositionKey keyOf(const Board& board) {
    PositionKey key{};
    for (int sq = 0; sq < 64; ++sq)
        key.men[sq] = static_cast<signed char>(board.color[sq] == EMPTY ? -1 : board.color[sq] * 8 + board.piece[sq]);
    key.side = board.side;
    key.castle = board.castle;
    key.enPassant = enPassantTarget(board);
    return key;
}

}  // namespace

// Walking back move by move, a per-square balance counts how often each
// square was left and entered; the number of unbalanced squares returns to
// zero exactly where the moves taken back have undone one another.
// The latest one found is the history index whose move left it.
int Board::countRepetitions(int enough, int& latest) const {
    int balance[64] = {};
    int unbalanced = 0;
    int found = 0;
    const int oldest = hply - 1 - fifty > 0 ? hply - 1 - fifty : 0;
    for (int j = hply - 1; j >= oldest && found < enough; --j) {
        const Move& m = history[j].move;
        unbalanced += ++balance[m.from] == 0 ? -1 : 1;
        unbalanced += --balance[m.to] == 0 ? -1 : 1;
        if (unbalanced == 0 && found++ == 0) latest = j;
    }
    return found;
}

int Board::repetitions(int enough) const {
    int latest = -1;
    return countRepetitions(enough, latest);
}

int Board::latestRepetition() const {
    int latest = -1;
    countRepetitions(1, latest);
    return latest;
}

// The game's moves are taken back one by one as far as the last capture or
// pawn move, each position with the same side to move is compared with the
// current one, and the moves are played again in their order.
int Board::sameEarlierPositions() {
    assert(ply == 0);
    const PositionKey now = keyOf(*this);
    const int reach = fifty < hply ? fifty : hply;
    int found = 0;
    for (int back = 1; back <= reach; ++back) {
        takeBackGameMove();
        if (back % 2 == 0 && keyOf(*this) == now) ++found;
    }
    for (int again = 0; again < reach; ++again) {
        const Move move = history[hply].move;
        const bool replayed = playGameMove(move);
        assert(replayed);
        (void)replayed;
    }
    return found;
}

}  // namespace kestrova
