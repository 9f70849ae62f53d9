// The time rules: how much of the clock one move may take, when a deeper
// iteration is worth beginning, and where an iteration that runs on
// regardless is given up.
#pragma once

#include <cstdint>
#include <optional>

#include "board/types.h"
#include "search/limits.h"

namespace kestrova {

// The kinds of search a limits record asks for, by the limits that end it.
enum class SearchPace {
    CLOCK,        // against the clock: iterations begin while their predicted time fits
    FIXED_DEPTH,  // every depth to the one asked for, the clock, if any, having the last word
    BOUNDED,      // to a depth, a time, a node count or a mate, whichever comes first
    ANALYSIS      // every depth, with no end of its own
};

class TimeManager {
public:
    static constexpr std::int64_t NEVER = INT64_MAX;

    // The budget in milliseconds for one move on the clock.
    static std::int64_t moveBudget(int movesDone, std::int64_t incrementMs, int movesPerControl, std::int64_t timeMs);

    // Plans the search the limits ask for, starting at `now`.
    void start(const SearchLimits& limits, std::int64_t now);

    SearchPace pace() const { return searchPace; }
    int maxDepth() const { return deepest; }
    // Past this time the search gives up the iteration it is in; past this
    // many nodes too.
    std::int64_t stopAt() const { return hardStop; }
    std::int64_t nodeLimit() const { return nodeCap; }

    // Whether a search against the clock begins the iteration of `depth`,
    // the one before it having taken `lastIterationMs`.
    bool roomForIteration(int depth, std::int64_t lastIterationMs, std::int64_t now) const;
    // Whether a finished iteration with this score is the last.
    bool endsAfter(int depth, int score, std::int64_t nodes, std::int64_t now) const;
    // The predictions learn from every timed iteration.
    void recordIteration(int depth, int elapsedMs);
    // How settled a finished iteration leaves the search: whether its best
    // move is another than the one of the iteration before, and its score.
    void weighIteration(bool bestMoveChanged, int score);

    // The move's budget by the plain rule, less the overhead: the move time,
    // or the clock's share for this move, never more than the share of the
    // clock an iteration may take (near the end of a period the plain budget
    // is half the clock); 0 for a search with neither, or one that only a
    // stop ends. What a level takes a share of to answer.
    std::int64_t budgetMs() const;

    // The expected move was played: from `now` the search is the one its
    // limits ask for without pondering, and the time to stop is returned.
    std::int64_t ponderHit(std::int64_t now);

private:
    void plan(std::int64_t now, bool pondered);
    void startOnTheClock(std::int64_t now);
    void planTarget(std::int64_t clockMs);
    std::int64_t stretchedTarget() const;
    std::int64_t afterOverhead(std::int64_t ms) const;
    std::optional<std::int64_t> clockAfterOverhead() const;

    SearchLimits limits;
    std::int64_t startedAt = 0;
    SearchPace searchPace = SearchPace::BOUNDED;
    int deepest = MAX_TIMED_DEPTH;
    std::int64_t deadline = NEVER;  // the move's budget runs out; with a target, its hard limit
    std::int64_t flagFall = NEVER;  // the clock runs out
    std::int64_t hardStop = NEVER;
    std::int64_t nodeCap = NEVER;

    // The clock used by a target and a hard limit: the target (ms from the
    // start), how much the best move's changes put it in doubt, the score's
    // fall over the last iteration, and the score that iteration began from.
    bool byTarget = false;
    std::int64_t targetMs = 0;
    double bestMoveDoubt = 0;
    int scoreFall = 0;
    std::optional<int> lastScore;

    // Iteration timing per depth, kept for the whole run, so that predictions
    // carry over from move to move and game to game: the last three
    // durations (ms), the slot the next one overwrites, the predicted
    // duration, and whether ever measured.
    int depthTimes[MAX_PLY][3] = {};
    int depthTimeNext[MAX_PLY] = {};
    int depthEstimate[MAX_PLY] = {};
    bool depthMeasured[MAX_PLY] = {};
};

}  // namespace kestrova
