// Alpha-beta and quiescence search, and the move-ordering operations.
#include "search/search.h"

#include <utility>

#include "eval/evaluate.h"

namespace kestrova {

// The order of the checks below decides which move is chosen: a change of
// order changes the search.
//
// Both searches are compiled with the calls they make inlined (generation,
// make and unmake, evaluation): most of a node's time went to the calls
// themselves. Kept out of line, the quiescence search is not copied into
// this one. About 7% fewer instructions in a middle-game search.
[[gnu::flatten]] int Search::search(int alpha, int beta, int depth) {
    Board& b = *board;

    // A side in check gets one more ply, so it is never left to the
    // quiescence search, which knows nothing of check.
    const bool kingAttacked = b.sideToMoveInCheck();
    if (kingAttacked) ++depth;
    if (depth == 0) return quiesce(alpha, beta);

    // Count the node; draws by repetition below the root; the depth and
    // history limits.
    ++nodes;
    if (mustStop()) return 0;
    pvLength[b.ply] = b.ply;
    if (b.ply > 0) {
        if (b.fifty > 3 && b.repetitions(1) > 0) return 0;
        if (b.ply >= LEAF_PLY) return evaluate(b);
    }
    if (b.hply >= HISTORY_LEAF) return evaluate(b);

    // Generate, with the previous principal variation's move first.
    b.generateMoves();
    if (followPv) sortPv();

    // Try the moves best-scored first.
    bool hadLegalMove = false;
    for (int i = b.firstMoveOfPly(); i < b.endOfPly(); ++i) {
        pickMove(i);
        if (!b.makeMove(b.moveStack[i])) continue;
        hadLegalMove = true;
        const int value = -search(-beta, -alpha, depth - 1);
        b.unmakeMove();
        if (stopped) return 0;
        if (value > alpha) {
            const Move& move = b.moveStack[i];
            historyScores[move.from][move.to] += depth;
            if (value >= beta) return beta;
            updatePv(move);
            alpha = value;
        }
    }

    // The fifty-move rule, mate and stalemate.
    if (hadLegalMove) return b.fifty >= 100 ? 0 : alpha;
    return kingAttacked ? b.ply - MATE_SCORE : 0;
}

// The root: the whole window, the moves the search may play, and what it
// learns of them. It does what search() does at ply 0, in the same order, so
// that a search of every move counts the same nodes; the root has no draw
// by repetition and no ply limit to test, and no move can reach the window's
// top, MATE_SCORE.
int Search::searchRoot(int depth) {
    Board& b = *board;
    const bool kingAttacked = b.sideToMoveInCheck();
    if (kingAttacked) ++depth;

    ++nodes;
    if (mustStop()) return 0;
    pvLength[0] = 0;
    if (b.hply >= HISTORY_LEAF) return evaluate(b);

    b.generateMoves();
    if (followPv) sortPv();

    int alpha = -MATE_SCORE;
    int legalMoves = 0;
    for (int i = b.firstMoveOfPly(); i < b.endOfPly(); ++i) {
        pickMove(i);
        if (root.filtered() && !root.allowed(b.moveStack[i])) continue;
        if (!b.makeMove(b.moveStack[i])) continue;
        announceRootMove(b.moveStack[i], ++legalMoves);
        const int value = -search(-MATE_SCORE, -alpha, depth - 1);
        b.unmakeMove();
        if (stopped) return 0;
        if (value > alpha) {
            const Move& move = b.moveStack[i];
            historyScores[move.from][move.to] += depth;
            updatePv(move);
            alpha = rootScore = value;
        }
    }

    if (legalMoves > 0) return b.fifty >= 100 ? 0 : alpha;
    return kingAttacked ? -MATE_SCORE : 0;
}

[[gnu::flatten, gnu::noinline]] int Search::quiesce(int alpha, int beta) {
    Board& b = *board;
    ++nodes;
    if (mustStop()) return 0;
    pvLength[b.ply] = b.ply;
    if (b.ply >= LEAF_PLY || b.hply >= HISTORY_LEAF) return evaluate(b);

    // Standing pat: the side to move need not capture at all.
    const int standPat = evaluate(b);
    if (standPat >= beta) return beta;
    if (standPat > alpha) alpha = standPat;

    b.generateCaptures();
    if (followPv) sortPv();

    for (int i = b.firstMoveOfPly(); i < b.endOfPly(); ++i) {
        pickMove(i);
        if (!b.makeMove(b.moveStack[i])) continue;
        const int value = -quiesce(-beta, -alpha);
        b.unmakeMove();
        if (stopped) return 0;
        if (value > alpha) {
            if (value >= beta) return beta;
            updatePv(b.moveStack[i]);
            alpha = value;
        }
    }
    return alpha;
}

// The stop: the clock is read once every 1024 nodes, and once the time to
// stop has passed, the node limit is reached or the input has asked for a
// stop, every node returns at once, each taking its move back on the way up,
// so the board is restored and nothing of the unfinished iteration is kept
// but moves it had fully searched at the root.
bool Search::mustStop() {
    constexpr std::int64_t CLOCK_INTERVAL = 1024;
    if (!stopped && (nodes & (CLOCK_INTERVAL - 1)) == 0 &&
        (nowMs() >= stopAt || nodes >= nodeLimit || inputAsksToStop()))
        stopped = true;
    return stopped;
}

// The flag is a plain load, so a search with no input waiting pays nothing
// more than that.
bool Search::inputAsksToStop() {
    return inputPending != nullptr && inputPending->load(std::memory_order_acquire) && inputHook(inputOwner);
}

void Search::setInputHook(const std::atomic<bool>* pending, InputHook hook, void* owner) {
    inputPending = hook != nullptr ? pending : nullptr;
    inputHook = hook;
    inputOwner = owner;
}

// The move heads this ply's line, followed by the line found one ply deeper.
void Search::updatePv(const Move& move) {
    const int ply = board->ply;
    pv[ply][ply] = move;
    for (int j = ply + 1; j < pvLength[ply + 1]; ++j) pv[ply][j] = pv[ply + 1][j];
    pvLength[ply] = pvLength[ply + 1];
}

// Selection one move at a time: a node that cuts off early pays for few
// passes. Ties go to the move nearest the front.
void Search::pickMove(int i) {
    Move* moves = board->moveStack;
    const int end = board->endOfPly();
    int bestScore = -1;
    int best = i;
    for (int j = i; j < end; ++j) {
        if (moves[j].score > bestScore) {
            bestScore = moves[j].score;
            best = j;
        }
    }
    std::swap(moves[i], moves[best]);
}

void Search::sortPv() {
    followPv = false;
    const Move& previous = pv[0][board->ply];
    if (previous.isEmpty()) return;
    Move* moves = board->moveStack;
    for (int i = board->firstMoveOfPly(); i < board->endOfPly(); ++i) {
        if (moves[i].sameSquares(previous)) {
            moves[i].score += PV_BONUS;
            followPv = true;
            return;
        }
    }
}

}  // namespace kestrova
