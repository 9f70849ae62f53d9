/*
 * Keeps the root's move choice and its lines across the depths of one search. start() fixes how
 * many lines there are; then, at each depth, beginLine() sets how many are found, allowed() bars
 * their first moves, and keepLine() stores results in a working array. Only finishDepth() copies
 * that array to the finished lines, so a depth cut short cannot spoil them.
 */
#include "search/root_moves.h"

#include <algorithm>

namespace kestrova {

// Reads the root list as it stands, so the moves must already be generated.
std::optional<Move> firstLegalRootMove(Board& board) {
    std::optional<Move> first;
    tryRootMoves(
        board, [](const Move&) { return true; },
        [&](const Move& move) {
            first = move;
            return false;
        });
    return first;
}

// Several lines are as many as there are legal moves to choose among, at
// most.
void RootMoves::start(Board& board, const RootMoveChoice& choice, int linesWanted, int linesAsked, bool analysis) {
    chosen = choice;
    foundThisDepth = 0;
    legalMoves = 0;
    for (std::uint64_t& targets : legalTargets) targets = 0;
    const auto keepLegal = [&](const Move& move) {
        legalTargets[move.from] |= squareBit(move.to);
        ++legalMoves;
        return true;
    };
    lines = 1;
    if (linesWanted > 1) {
        board.generateMoves();
        tryRootMoves(
            board, [&](const Move& move) { return chosen.count == 0 || chosen.contains(move); }, keepLegal);
        // With 5 lines wanted and 3 legal moves among the choice, 3 are searched; with none legal,
        // still 1.
        lines = std::clamp(std::min(linesWanted, MAX_LINES), 1, std::max(legalMoves, 1));
    }
    numberLines = linesAsked > 1;
    shown = numberLines ? std::min(linesAsked, lines) : 1;
    isFiltered = chosen.count > 0 || lines > 1;
    // A zero length alone marks a line as not yet found; its old score and moves stay behind.
    for (int k = 0; k < lines; ++k) finished[k].pvLength = 0;
    if (analysis) {
        // The pass above may have counted the chosen moves; without this reset they would count
        // twice.
        legalMoves = 0;
        for (std::uint64_t& targets : legalTargets) targets = 0;
        board.generateMoves();
        tryRootMoves(
            board, [](const Move&) { return true; }, keepLegal);
    }
}

bool RootMoves::allowed(const Move& move) const {
    if (chosen.count > 0 && !chosen.contains(move)) return false;
    for (int k = 0; k < foundThisDepth; ++k)
        if (found[k].pv[0].sameMove(move)) return false;
    return true;
}

void RootMoves::keepLine(int k, const Move* pv, int length, int score) {
    std::copy(pv, pv + length, found[k].pv);
    found[k].pvLength = length;
    found[k].score = score;
}

// Should a later line's search find more than an earlier one's (a deeper look
// below a move left out), the lines are put in order.
void RootMoves::finishDepth() {
    // The next depth's first line may again begin with any move of the choice.
    foundThisDepth = 0;
    // Equal scores keep the order in which they were found.
    std::stable_sort(found, found + lines, [](const RootLine& a, const RootLine& b) { return a.score > b.score; });
    std::copy(found, found + lines, finished);
}

// Through allowed(), this also passes over the moves of lines still counted as found at this
// depth.
std::optional<Move> RootMoves::firstPlayable(Board& board) const {
    std::optional<Move> first;
    tryRootMoves(
        board, [&](const Move& move) { return allowed(move); },
        [&](const Move& move) {
            first = move;
            return false;
        });
    return first;
}

}  // namespace kestrova
