// The moves of the root position as a search sees them: which of them it may
// play (the controller's choice, and while several lines are searched, not
// those already found at this depth), which are legal, and the lines found
// for them, best first.
//
// Moves are tried here as the search tries them (Board::tryMove), which is
// not free of effects: a capture tried moves the captured man to the end of
// its piece list, and the generator visits men in list order. So the record
// tries exactly the moves a search has always tried before it begins, in the
// same order, and the searches that follow count the same nodes: a plain
// search (one line, every move) tries none before its first iteration.
#pragma once

#include <cstdint>
#include <optional>

#include "board/board.h"
#include "search/limits.h"

namespace kestrova {

// Tries the root's moves in slot order, those `allowed` lets through, and
// hands each legal one to `legal`, until it answers false.
template <class Allowed, class Legal>
void tryRootMoves(Board& board, Allowed allowed, Legal legal) {
    for (int i = 0; i < board.firstMove[1]; ++i) {
        const Move move = board.moveStack[i];
        if (allowed(move) && board.tryMove(move) && !legal(move)) return;
    }
}

// The first legal move of the ply-0 list, none when the side to move has no
// legal move; it tries moves only up to that one.
std::optional<Move> firstLegalRootMove(Board& board);

// One line of the root: its principal variation and its score at the depth
// it was last searched to.
struct RootLine {
    Move pv[MAX_PLY] = {};
    int pvLength = 0;
    int score = 0;
};

class RootMoves {
public:
    // Sets the record up for a search on `board`: the moves it may play, the
    // lines it weighs and the lines it shows. A search of several lines, or
    // of the controller's choice of moves among several lines, generates the
    // root's moves and tries each it may play; an analysis tries every one,
    // for its status; a plain search tries none.
    void start(Board& board, const RootMoveChoice& choice, int linesWanted, int linesAsked, bool analysis);

    // Whether the root leaves any of its moves out; a plain search does not.
    bool filtered() const { return isFiltered; }
    // Whether the root searches this move now: it is among the controller's
    // choice, and not the move of a line already found at this depth.
    bool allowed(const Move& move) const;

    // The legal moves the record tried, kept as a mask of target squares per
    // from-square: cheap to ask while the board is in the middle of a line,
    // where no move may be tried. Promotions to different pieces share their
    // squares and their legality: the mask holds their squares once, the
    // count has each of them.
    bool isLegal(const Move& move) const { return (legalTargets[move.from] >> move.to & 1) != 0; }
    int legalCount() const { return legalMoves; }

    // The lines the search weighs and those it reports (several lines asked
    // for are numbered; a level may weigh more than it shows).
    int lineCount() const { return lines; }
    int shownLines() const { return shown; }
    bool numbered() const { return numberLines; }

    // The lines of the last finished depth, best first; a line not yet found
    // has no moves.
    const RootLine& line(int k) const { return finished[k]; }
    // The depth in progress: line k is searched next, the lines before it
    // found; its result is kept, and once every line is found they are put
    // best first. An interrupted depth leaves the finished lines as they were.
    void beginLine(int k) { foundThisDepth = k; }
    void keepLine(int k, const Move* pv, int length, int score);
    const RootLine& foundLine(int k) const { return found[k]; }
    int linesFoundThisDepth() const { return foundThisDepth; }
    void finishDepth();
    void interruptDepth() { foundThisDepth = 0; }

    // After a stop that left no move: the first legal move of the board's
    // root list, in the order the search tried them, among those it may play.
    std::optional<Move> firstPlayable(Board& board) const;

private:
    RootMoveChoice chosen;
    bool isFiltered = false;
    std::uint64_t legalTargets[64] = {};
    int legalMoves = 0;
    int lines = 1;
    int shown = 1;
    bool numberLines = false;
    int foundThisDepth = 0;
    RootLine finished[MAX_LINES];
    RootLine found[MAX_LINES];
};

}  // namespace kestrova
