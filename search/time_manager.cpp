#include "search/time_manager.h"

#include <algorithm>

#include "search/score.h"

namespace kestrova {

namespace {

// Without a move count, each move gets a thirtieth of what is left.
constexpr int MOVES_LEFT_GUESS = 30;
// A depth never timed is predicted at this many times the depth below it.
constexpr int DEPTH_GROWTH = 6;
// An iteration begins only when its prediction is at most this fraction of
// the clock still left. An iteration can take twenty times its prediction (a
// rook ending full of checks), and one given up is time spent for nothing:
// near the end of a period, where the budget is a third or half of the clock,
// starting it would waste much of what is left.
constexpr int CLOCK_SHARE = 8;
// A clock used by target and limit shares itself among the moves to go (this
// many when the rest of the game is one period), and spends three quarters of
// the increment as it comes.
constexpr int MOVES_TO_GO_GUESS = 25;
// The target is stretched, at most this many times, while the best move is in
// doubt: a change of best move adds DOUBT_STRETCH of a target, halving with
// every iteration that keeps the move, and a score falling over an iteration
// adds up to half a target, the whole half from a fall of SCORE_FALL_COUNTED.
constexpr double MOST_STRETCH = 3.0;
constexpr double DOUBT_STRETCH = 0.6;
constexpr int SCORE_FALL_COUNTED = 100;
// The iteration in progress is given up at this many targets. A deeper one
// begins only while the time spent is under half the stretched target: it
// will take several times the last, and one given up at the hard limit has
// spent most of that time on its first moves alone.
constexpr int HARD_LIMIT_TARGETS = 5;
constexpr double BEGIN_SHARE_OF_TARGET = 0.5;
// Should an iteration run on regardless, it is given up once the move has
// taken this fraction of the clock, and the best root move finished so far is
// played: an overrun of the budget costs a share of the clock, never the game.
// This holds for every iteration of every search with a clock, the first one
// and those of a fixed depth included: a first iteration's quiescence search
// over a board full of queens can run for minutes.
constexpr int EMERGENCY_SHARE = 4;

// Without a clock (none given, or none set yet) nothing stops the search but
// its other limits; a clock that has run below zero has nothing left to
// share, and the search gives up at its first look at the clock.
std::int64_t emergencyStop(std::optional<std::int64_t> clockMs, std::int64_t now) {
    if (!clockMs || *clockMs == 0) return TimeManager::NEVER;
    return now + std::max<std::int64_t>(*clockMs, 0) / EMERGENCY_SHARE;
}

// The deepest iteration of a search that may end before it: the depth asked
// for, or the plies a mate in that many moves takes.
int depthAsked(const SearchLimits& limits) {
    if (limits.depth > 0) return limits.depth;
    if (limits.mate > 0) return 2 * std::min(limits.mate, MAX_PLY) - 1;
    return MAX_TIMED_DEPTH;
}

}  // namespace

// The period's remaining moves share the clock; the divisor cannot drop
// below 2 in play, but a new period length can make it 0 or negative, and
// then half the clock is what is left to spend.
std::int64_t TimeManager::moveBudget(int movesDone, std::int64_t incrementMs, int movesPerControl,
                                     std::int64_t timeMs) {
    if (movesPerControl > 0) {
        const std::int64_t movesLeft = static_cast<std::int64_t>(movesPerControl) + 1 - movesDone;
        return timeMs / (movesLeft > 0 ? movesLeft : 2);
    }
    return (timeMs - incrementMs) / MOVES_LEFT_GUESS + incrementMs;
}

void TimeManager::start(const SearchLimits& searchLimits, std::int64_t now) {
    limits = searchLimits;
    startedAt = now;
    bestMoveDoubt = 0;
    scoreFall = 0;
    lastScore.reset();
    deepest = limits.analysis ? MAX_ANALYSIS_DEPTH : depthAsked(limits);
    plan(now, false);
}

// The first limit that applies decides the kind of search: an analysis, a
// search that only a stop ends, a ponder search, a move time or node count, a
// depth (with the clock's emergency stop), the clock, and else a search to the
// usual depth. A ponder search spends the opponent's time, so no time ends it,
// but the nodes it may count are the move's: it searches no more of them than
// the same search would after the ponder hit. The move time and the budget
// run from the start of the search, the clock from now.
void TimeManager::plan(std::int64_t now, bool pondered) {
    deadline = flagFall = hardStop = nodeCap = NEVER;
    byTarget = false;
    if (limits.analysis) {
        searchPace = SearchPace::ANALYSIS;
    } else if (limits.infinite) {
        searchPace = SearchPace::BOUNDED;
    } else if (limits.ponder) {
        searchPace = SearchPace::BOUNDED;
        if (limits.nodes != SearchLimits::NONE) nodeCap = limits.nodes;
    } else if (limits.moveTimeMs != SearchLimits::NONE || limits.nodes != SearchLimits::NONE) {
        searchPace = SearchPace::BOUNDED;
        if (limits.moveTimeMs != SearchLimits::NONE)
            hardStop = std::max(now, startedAt + afterOverhead(limits.moveTimeMs));
        if (limits.nodes != SearchLimits::NONE) nodeCap = limits.nodes;
    } else if (limits.depth > 0) {
        searchPace = SearchPace::FIXED_DEPTH;
        hardStop = emergencyStop(clockAfterOverhead(), now);
    } else if (limits.clockMs) {
        startOnTheClock(now);
        hardStop = emergencyStop(clockAfterOverhead(), now);
        // An iteration begun while pondering was begun with no look at the
        // clock: like one on a target, it may run on only while the move's
        // time lasts.
        if (byTarget || pondered) hardStop = std::min(hardStop, std::max(deadline, now));
    } else {
        searchPace = SearchPace::BOUNDED;
    }
}

// The move's budget, or its target and limit, count from the start of the
// search, the clock from now.
void TimeManager::startOnTheClock(std::int64_t now) {
    searchPace = SearchPace::CLOCK;
    flagFall = now + *clockAfterOverhead();
    byTarget = limits.clockUse == ClockUse::TARGET_AND_LIMIT && *limits.clockMs > 0;
    if (byTarget) {
        planTarget(*clockAfterOverhead());
        deadline = startedAt + std::min(targetMs * HARD_LIMIT_TARGETS, *clockAfterOverhead() / EMERGENCY_SHARE);
    } else {
        deadline = startedAt + afterOverhead(moveBudget(limits.movesDone, limits.incrementMs, limits.movesPerControl,
                                                        *limits.clockMs));
    }
}

// Never more than the emergency share of the clock, even on the last move of
// a period, whose clock is about to be refilled.
void TimeManager::planTarget(std::int64_t clockMs) {
    const std::int64_t toGo = limits.movesPerControl > 0
                                  ? std::max<std::int64_t>(std::int64_t{limits.movesPerControl} - limits.movesDone, 1)
                                  : MOVES_TO_GO_GUESS;
    const std::int64_t share = clockMs / (toGo + 1);
    targetMs = std::min(share + limits.incrementMs * 3 / 4, clockMs / EMERGENCY_SHARE);
}

std::int64_t TimeManager::stretchedTarget() const {
    const double stretch = (1 + DOUBT_STRETCH * bestMoveDoubt) * (1 + 0.5 * scoreFall / SCORE_FALL_COUNTED);
    return static_cast<std::int64_t>(static_cast<double>(targetMs) * std::min(stretch, MOST_STRETCH));
}

// What is left of a time once the overhead is taken off it; never below 0.
std::int64_t TimeManager::afterOverhead(std::int64_t ms) const {
    return std::max<std::int64_t>(ms - limits.moveOverheadMs, 0);
}

// The clock less the overhead. A clock with time on it keeps at least a
// millisecond, since a clock of 0 means none set yet.
std::optional<std::int64_t> TimeManager::clockAfterOverhead() const {
    if (!limits.clockMs || *limits.clockMs <= 0 || limits.moveOverheadMs == 0) return limits.clockMs;
    return std::max<std::int64_t>(*limits.clockMs - limits.moveOverheadMs, 1);
}

// On a target, a deeper iteration begins while the time spent is under a
// share of the stretched target. On a budget, it begins only when its
// predicted duration fits the time left, and a safe share of the clock. The
// prediction is the timing table's, but never less than this search's own
// last iteration grown by the usual factor: a position whose tree is bushier
// than those the table was measured on would otherwise start an iteration
// that overruns the clock. One that overruns all the same is given up at
// stopAt.
bool TimeManager::roomForIteration(int depth, std::int64_t lastIterationMs, std::int64_t now) const {
    if (byTarget) return static_cast<double>(now - startedAt) < BEGIN_SHARE_OF_TARGET * stretchedTarget();
    const std::int64_t predicted = std::max<std::int64_t>(depthEstimate[depth], lastIterationMs * DEPTH_GROWTH);
    return deadline - now > predicted && (flagFall - now) / CLOCK_SHARE > predicted;
}

// A mate found is the end of a search that may end early, except in the
// clock's first iteration, which has always been followed by the second
// when the time allows.
bool TimeManager::endsAfter(int depth, int score, std::int64_t nodes, std::int64_t now) const {
    switch (searchPace) {
        case SearchPace::CLOCK: return depth > 1 && isMateScore(score);
        case SearchPace::BOUNDED: return isMateScore(score) || now >= hardStop || nodes >= nodeCap;
        case SearchPace::FIXED_DEPTH:
        case SearchPace::ANALYSIS: return false;
    }
    return false;
}

// The mean of the last three times predicts a depth; each time a depth is
// timed again without the next one being reached, the next one's prediction
// shrinks by a tenth, so that it is tried again sooner or later. Only the
// clock's searches are timed: theirs are the iterations the table predicts.
void TimeManager::recordIteration(int depth, int elapsedMs) {
    if (searchPace != SearchPace::CLOCK) return;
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

// Mate scores rise and fall by whole plies: no measure of doubt.
void TimeManager::weighIteration(bool bestMoveChanged, int score) {
    bestMoveDoubt = bestMoveDoubt / 2 + (bestMoveChanged ? 1 : 0);
    const bool comparable = lastScore && !isMateScore(*lastScore) && !isMateScore(score);
    scoreFall = comparable ? std::clamp(*lastScore - score, 0, SCORE_FALL_COUNTED) : 0;
    lastScore = score;
}

std::int64_t TimeManager::budgetMs() const {
    if (limits.infinite || limits.ponder) return 0;
    std::int64_t budget = 0;
    if (limits.moveTimeMs != SearchLimits::NONE) {
        budget = limits.moveTimeMs;
    } else if (limits.clockMs && *limits.clockMs > 0) {
        budget = std::min(moveBudget(limits.movesDone, limits.incrementMs, limits.movesPerControl, *limits.clockMs),
                          *limits.clockMs / CLOCK_SHARE);
    }
    return std::max<std::int64_t>(budget - limits.moveOverheadMs, 0);
}

// From the ponder hit on, the search is the one the limits would have asked
// for without "ponder", its depth, mate and node count unchanged, and its
// time so far counts as thinking: the move time and the budget run from the
// start of the ponder search, so a move pondered on long enough is played at
// once, and the clock runs from the hit.
std::int64_t TimeManager::ponderHit(std::int64_t now) {
    limits.ponder = false;
    plan(now, true);
    return hardStop;
}

}  // namespace kestrova
