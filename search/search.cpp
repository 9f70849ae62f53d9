// Alpha-beta and quiescence search, and the move-ordering operations.
#include "search/search.h"

#include <algorithm>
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
        if (b.fifty > 3) {
            if (const int earlier = b.latestRepetition(); earlier >= 0) {
                drawFloor = std::min(drawFloor, earlier);
                return 0;
            }
        }
        if (b.ply >= LEAF_PLY) return evaluate(b);
    }
    if (b.hply >= HISTORY_LEAF) return evaluate(b);

    // What the table knows may settle the node: a bound that the window
    // lies beyond, from a search at least as deep. A score inside the
    // window would become part of the principal variation, which is
    // searched, and a score found farther from the fifty-move draw than
    // this node is no score here.
    Move tableMove;
    if (tableInUse != nullptr) {
        TableHit hit;
        if (tableInUse->probe(b.key, hit)) {
            tableMove = hit.move;
            if (hit.depth >= depth && b.fifty + depth < FIFTY_MOVE_PLIES) {
                const int stored = scoreFromTable(hit.score, b.ply);
                if (boundsFromBelow(hit.bound) && stored >= beta) return beta;
                if (boundsFromAbove(hit.bound) && stored <= alpha) return alpha;
            }
        }
    }
    const int floorAbove = drawFloor;
    drawFloor = NO_DRAW_FLOOR;

    // Generate, with the previous principal variation's move and the
    // table's move first.
    b.generateMoves();
    if (followPv) sortPv();
    if (!tableMove.isEmpty()) orderTableMove(tableMove);

    // Try the moves best-scored first.
    const int alphaAtStart = alpha;
    Move best;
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
            if (value >= beta) {
                if (tableInUse != nullptr) storeNode(depth, TableBound::LOWER, beta, move, floorAbove);
                return beta;
            }
            updatePv(move);
            alpha = value;
            best = move;
        }
    }

    // The fifty-move rule, mate and stalemate.
    int score = kingAttacked ? b.ply - MATE_SCORE : 0;
    if (hadLegalMove) {
        score = alpha;
        if (b.fifty >= FIFTY_MOVE_PLIES) {
            score = 0;
            drawFloor = std::min(drawFloor, b.hply - b.fifty);
        }
    }
    if (tableInUse != nullptr)
        storeNode(depth, !hadLegalMove || alpha > alphaAtStart ? TableBound::EXACT : TableBound::UPPER, score, best,
                  floorAbove);
    return score;
}

// A node's score depends on the line that led to it only through the draws
// below it that looked at earlier positions: a repetition of a position
// before the node, or a fifty-move count begun before it. The lowest history
// index such a draw looked at is the draw floor; a node above the floor
// stores only its move. Repetitions within the node's own subtree are the
// same by whatever line the node is reached.
void Search::storeNode(int depth, TableBound bound, int score, const Move& best, int floorAbove) {
    Board& b = *board;
    if (drawFloor < b.hply) bound = TableBound::NONE;
    drawFloor = std::min(drawFloor, floorAbove);
    tableInUse->store(b.key, depth, bound, scoreToTable(score, b.ply), best);
}

void Search::orderTableMove(const Move& stored) {
    Move* moves = board->moveStack;
    for (int i = board->firstMoveOfPly(); i < board->endOfPly(); ++i) {
        if (moves[i].sameMove(stored)) {
            moves[i].score += TABLE_BONUS;
            return;
        }
    }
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

    // The table only orders the root: every root move is searched, so that
    // each line shown has its own true score.
    Move tableMove;
    if (tableInUse != nullptr) {
        TableHit hit;
        if (tableInUse->probe(b.key, hit)) tableMove = hit.move;
    }
    drawFloor = NO_DRAW_FLOOR;

    b.generateMoves();
    if (followPv) sortPv();
    if (!tableMove.isEmpty()) orderTableMove(tableMove);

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

    int score = kingAttacked ? -MATE_SCORE : 0;
    if (legalMoves > 0) {
        score = alpha;
        if (b.fifty >= FIFTY_MOVE_PLIES) {
            score = 0;
            drawFloor = std::min(drawFloor, b.hply - b.fifty);
        }
    }
    // A root that left moves out knows nothing of the position's score.
    if (tableInUse != nullptr && !root.filtered())
        storeNode(depth, TableBound::EXACT, score, legalMoves > 0 ? pv[0][0] : Move{}, NO_DRAW_FLOOR);
    return score;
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
    if (!stopped && (nodes & (CLOCK_INTERVAL - 1)) == 0 && stopIsDue()) stopped = true;
    return stopped;
}

// The main search stops at its time, at its node limit (counting every
// thread's nodes) or for its input. A helper counts its nodes where the
// main search reads them, and stops when the main search tells it to.
bool Search::stopIsDue() {
    if (helperStop != nullptr) {
        countedNodes.store(nodes, std::memory_order_relaxed);
        return helperStop->load(std::memory_order_relaxed);
    }
    return nowMs() >= stopAt || nodesOfAllThreads() >= nodeLimit || inputAsksToStop();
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
