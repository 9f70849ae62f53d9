// Iterative deepening against the clock or to a fixed depth, the time budget
// with its per-depth prediction, and the thinking lines.
#include <algorithm>
#include <chrono>
#include <ostream>

#include "board/notation.h"
#include "book/book.h"
#include "search/search.h"

namespace kestrova {

namespace {

// Without a move count, each move gets a thirtieth of what is left.
constexpr int MOVES_LEFT_GUESS = 30;
// A depth never timed is predicted at this many times the depth below it.
constexpr int DEPTH_GROWTH = 6;
// A root score beyond this is a mate: deeper iterations cannot improve it.
constexpr int MATE_FOUND = 9000;
// An iteration begins only when its prediction is at most this fraction of
// the clock still left. An iteration can take twenty times its prediction (a
// rook ending full of checks), and one given up is time spent for nothing:
// near the end of a period, where the budget is a third or half of the clock,
// starting it would waste much of what is left.
constexpr int CLOCK_SHARE = 8;
// Should an iteration run on regardless, it is given up once the move has
// taken this fraction of the clock, and the best root move finished so far is
// played: an overrun of the budget costs a share of the clock, never the game.
// This holds for every iteration of every search with a clock, the first one
// and those of a fixed depth included: a first iteration's quiescence search
// over a board full of queens can run for minutes.
constexpr int EMERGENCY_SHARE = 4;

// A time as the clock arithmetic takes it: no longer, either way, than the
// longest it can hold.
std::int64_t heldMs(std::int64_t ms) { return std::clamp(ms, -LONGEST_MS, LONGEST_MS); }

}  // namespace

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Search::Search(std::ostream& output, OpeningBook& openingBook) : out(output), book(openingBook) {}

std::optional<Move> Search::bestMove() const {
    if (pv[0][0].isEmpty()) return std::nullopt;
    return pv[0][0];
}

// The period's remaining moves share the clock; the divisor cannot drop
// below 2 in play, but a new period length can make it 0 or negative, and
// then half the clock is what is left to spend.
std::int64_t Search::moveBudget(int movesDone, std::int64_t incrementMs, int movesPerControl,
                                std::int64_t timeMs) {
    timeMs = heldMs(timeMs);
    incrementMs = heldMs(incrementMs);
    if (movesPerControl > 0) {
        const std::int64_t movesLeft = static_cast<std::int64_t>(movesPerControl) + 1 - movesDone;
        return timeMs / (movesLeft > 0 ? movesLeft : 2);
    }
    return (timeMs - incrementMs) / MOVES_LEFT_GUESS + incrementMs;
}

// A book move needs no search. The probe has already tried it on the board.
bool Search::probeBook() {
    const std::optional<Move> move = book.probe(*board, out);
    pv[0][0] = move.value_or(Move{});
    return move.has_value();
}

// Without a clock (none set yet) nothing stops the search but its depth; a
// clock that has run below zero has nothing left to share, and the search
// gives up at its first look at the clock.
void Search::startSearch(Board& searched, std::int64_t start, std::int64_t timeMs) {
    board = &searched;
    nodes = 0;
    stopAt = timeMs == 0 ? NEVER : start + std::clamp<std::int64_t>(timeMs, 0, LONGEST_MS) / EMERGENCY_SHARE;
    nodeLimit = NEVER;
    stopped = false;
    for (auto& row : pv)
        for (Move& move : row) move = Move{};
    for (auto& row : historyScores)
        for (int& score : row) score = 0;
}

int Search::searchIteration() {
    followPv = true;
    return search(-MATE_SCORE, MATE_SCORE, iterationDepth);
}

// A first iteration given up before any root move was searched to its end
// leaves no principal variation, yet a move must be played. The root list
// still holds the moves in the order the search tried them (each pick swaps
// the chosen move into the next slot), so its first legal move is the one the
// search was working on.
void Search::keepAMoveAfterStop() {
    if (!pv[0][0].isEmpty()) return;
    Board& b = *board;
    for (int i = b.firstMoveOfPly(); i < b.endOfPly(); ++i) {
        if (!b.makeMove(b.moveStack[i])) continue;
        b.unmakeMove();
        pv[0][0] = b.moveStack[i];
        pvLength[0] = 1;
        return;
    }
}

void Search::think(int post, int movesDone, std::int64_t incrementMs, int movesPerControl, std::int64_t timeMs,
                   Board& searched) {
    board = &searched;
    if (probeBook()) return;
    const std::int64_t start = nowMs();
    const std::int64_t deadline = start + moveBudget(movesDone, incrementMs, movesPerControl, timeMs);
    const std::int64_t flagFall = start + heldMs(timeMs);
    startSearch(searched, start, timeMs);

    // The first iteration always begins, so there is always a move. One given
    // up is neither timed nor reported: its time and score are not a depth's.
    iterationDepth = 1;
    std::int64_t t0 = nowMs();
    int score = searchIteration();
    if (stopped) {
        keepAMoveAfterStop();
        return;
    }
    std::int64_t lastIterationMs = nowMs() - t0;
    recordIterationTime(static_cast<int>(lastIterationMs), 1);
    if (post == 1) printThinkingLine(score, start);
    iterationDepth = 2;

    // Begin a deeper iteration only when its predicted duration fits the time
    // left, and a safe share of the clock. The prediction is the timing
    // table's, but never less than this search's own last iteration grown by
    // the usual factor: a position whose tree is bushier than those the table
    // was measured on would otherwise start an iteration that overruns the
    // clock. One that overruns all the same is given up at stopAt.
    for (;;) {
        const std::int64_t predicted =
            std::max<std::int64_t>(depthEstimate[iterationDepth], lastIterationMs * DEPTH_GROWTH);
        const std::int64_t now = nowMs();
        if (deadline - now <= predicted || (flagFall - now) / CLOCK_SHARE <= predicted) break;
        t0 = nowMs();
        score = searchIteration();
        if (stopped) break;  // the moves it finished at the root stand
        lastIterationMs = nowMs() - t0;
        recordIterationTime(static_cast<int>(lastIterationMs), iterationDepth);
        if (post == 1) printThinkingLine(score, start);
        ++iterationDepth;
        if (score > MATE_FOUND || score < -MATE_FOUND || iterationDepth > MAX_TIMED_DEPTH) break;
    }
}

// A depth limit inside a time control: the clock, when there is one, still
// has the last word.
void Search::thinkToDepth(int post, int maxDepth, std::int64_t timeMs, Board& searched) {
    board = &searched;
    if (probeBook()) return;
    startTime = nowMs();
    startSearch(searched, startTime, timeMs);
    if (!deepenTo(post, maxDepth, false)) keepAMoveAfterStop();
}

// Every depth from 1 to maxDepth, timed from startTime. With `endEarly`, an
// iteration that found a mate, or that ended past the move time or the node
// limit, is the last; without it nothing is tested between iterations. False
// when a stop cut an iteration short; that iteration prints no thinking line.
bool Search::deepenTo(int post, int maxDepth, bool endEarly) {
    for (iterationDepth = 1; iterationDepth <= maxDepth; ++iterationDepth) {
        const int score = searchIteration();
        if (stopped) return false;
        if (post == 1) printThinkingLine(score, startTime);
        if (endEarly && (score > MATE_FOUND || score < -MATE_FOUND || nowMs() >= stopAt || nodes >= nodeLimit)) break;
    }
    return true;
}

void Search::thinkWithin(int post, const SearchLimits& limits, Board& searched) {
    board = &searched;
    if (probeBook()) return;
    startTime = nowMs();
    startSearch(searched, startTime, 0);
    if (limits.moveTimeMs >= 0) stopAt = startTime + heldMs(limits.moveTimeMs);
    if (limits.maxNodes >= 0) nodeLimit = limits.maxNodes;
    if (!deepenTo(post, limits.maxDepth, true)) keepAMoveAfterStop();
}

// The mean of the last three times predicts a depth; each time a depth is
// timed again without the next one being reached, the next one's prediction
// shrinks by a tenth, so that it is tried again sooner or later.
void Search::recordIterationTime(int elapsedMs, int depth) {
    if (depthMeasured[depth]) {
        depthTimes[depth][depthTimeNext[depth]] = elapsedMs;
        depthTimeNext[depth] = (depthTimeNext[depth] + 1) % 3;
        depthEstimate[depth] = (depthTimes[depth][0] + depthTimes[depth][1] + depthTimes[depth][2]) / 3;
        depthEstimate[depth + 1] -= depthEstimate[depth + 1] / 10;
    } else {
        depthTimes[depth][0] = depthTimes[depth][1] = depthTimes[depth][2] = elapsedMs;
        depthEstimate[depth] = elapsedMs;
        depthTimeNext[depth] = 1;
        depthMeasured[depth] = true;
    }
    if (!depthMeasured[depth + 1]) depthEstimate[depth + 1] = depthEstimate[depth] * DEPTH_GROWTH;
}

// depth, score, centiseconds, nodes, then the principal variation.
void Search::printThinkingLine(int score, std::int64_t since) {
    if (thinkingFormat == ThinkingFormat::UCI) {
        printInfoLine(score, since);
        return;
    }
    out << iterationDepth << ' ' << score << ' ' << (nowMs() - since) / 10 << ' ' << nodes;
    for (int i = 0; i < pvLength[0]; ++i) out << ' ' << toText(pv[0][i]);
    out << '\n' << std::flush;
}

// UCI's form: milliseconds, nodes per second, and a mate as the moves to
// it, negative when the side to move is the one mated.
void Search::printInfoLine(int score, std::int64_t since) {
    const std::int64_t elapsed = nowMs() - since;
    out << "info depth " << iterationDepth << " score ";
    if (score > MATE_FOUND) {
        out << "mate " << (MATE_SCORE - score + 1) / 2;
    } else if (score < -MATE_FOUND) {
        out << "mate " << -((MATE_SCORE + score) / 2);
    } else {
        out << "cp " << score;
    }
    out << " nodes " << nodes << " nps " << nodes * 1000 / std::max<std::int64_t>(elapsed, 1) << " time " << elapsed
        << " pv";
    for (int i = 0; i < pvLength[0]; ++i) out << ' ' << toText(pv[0][i]);
    out << '\n' << std::flush;
}

}  // namespace kestrova
