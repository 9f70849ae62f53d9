// The time rules: how much of the clock a move may take by each rule, where
// an iteration is given up, until when a deeper one begins, the budget a
// level answers within, the target's stretch while the best move is in
// doubt, and the ponder hit.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "search/score.h"
#include "search/time_manager.h"
#include "tests/fixture.h"

namespace kestrova {
namespace {

constexpr std::int64_t NONE = SearchLimits::NONE;

struct TimeRuleCase {
    const char* name;
    std::optional<std::int64_t> clockMs;
    std::int64_t incrementMs = 0;
    int movesPerControl = 0;
    int movesDone = 0;
    std::int64_t moveTimeMs = NONE;
    std::int64_t overheadMs = 0;
    ClockUse clockUse = ClockUse::BUDGET;
    bool infinite = false;
    std::int64_t startMs = 0;
    // What the rules give: the time to give up, the last time a second
    // iteration may begin (none timed before; none asked when the row has
    // no such time), and the move's budget.
    std::int64_t stopAt = 0;
    std::optional<std::int64_t> roomUntil;
    std::int64_t budgetMs = 0;
};

class TimeRules : public testing::TestWithParam<TimeRuleCase> {};

TEST_P(TimeRules, StopRoomAndBudget) {
    const TimeRuleCase& c = GetParam();
    SearchLimits limits;
    limits.clockMs = c.clockMs;
    limits.incrementMs = c.incrementMs;
    limits.movesPerControl = c.movesPerControl;
    limits.movesDone = c.movesDone;
    limits.moveTimeMs = c.moveTimeMs;
    limits.moveOverheadMs = c.overheadMs;
    limits.clockUse = c.clockUse;
    limits.infinite = c.infinite;
    TimeManager time;
    time.start(limits, c.startMs);
    EXPECT_EQ(time.stopAt(), c.stopAt);
    EXPECT_EQ(time.budgetMs(), c.budgetMs);
    if (!c.roomUntil) return;
    EXPECT_EQ(time.pace(), SearchPace::CLOCK);
    EXPECT_TRUE(time.roomForIteration(2, 0, *c.roomUntil));
    EXPECT_FALSE(time.roomForIteration(2, 0, *c.roomUntil + 1));
}

// A clock of 60000 ms with no moves to go: a budget of 2000 ms a move, an
// emergency share of 15000 ms. Under UCI at full strength a move has a target
// instead, a twenty-sixth of the clock, three quarters of the increment
// added, and a hard limit of five targets; a deeper iteration begins while
// under half the target.
INSTANTIATE_TEST_SUITE_P(Cases, TimeRules,
                         testing::Values(TimeRuleCase{.name = "MoveTimeLessTheOverhead",
                                                      .clockMs = std::nullopt,
                                                      .moveTimeMs = 200,
                                                      .overheadMs = 30,
                                                      .startMs = 1000,
                                                      .stopAt = 1170,
                                                      .roomUntil = std::nullopt,
                                                      .budgetMs = 170},
                                         TimeRuleCase{.name = "BudgetLessTheOverhead",
                                                      .clockMs = 60030,
                                                      .overheadMs = 30,
                                                      .stopAt = 15000,
                                                      .roomUntil = 1970,
                                                      .budgetMs = 1971},
                                         TimeRuleCase{.name = "BudgetAtTheEndOfAPeriodCappedForTheWait",
                                                      .clockMs = 60000,
                                                      .movesPerControl = 40,
                                                      .movesDone = 39,
                                                      .stopAt = 15000,
                                                      .roomUntil = 29999,
                                                      .budgetMs = 7500},
                                         // All but spent, a clock keeps a millisecond: none at all would be no clock.
                                         TimeRuleCase{.name = "ClockAllButSpent",
                                                      .clockMs = 20,
                                                      .overheadMs = 30,
                                                      .stopAt = 0,
                                                      .roomUntil = std::nullopt,
                                                      .budgetMs = 0},
                                         TimeRuleCase{.name = "ClockNotSetYet",
                                                      .clockMs = 0,
                                                      .stopAt = TimeManager::NEVER,
                                                      .roomUntil = std::nullopt,
                                                      .budgetMs = 0},
                                         TimeRuleCase{.name = "InfiniteHasNoBudget",
                                                      .clockMs = 60000,
                                                      .infinite = true,
                                                      .stopAt = TimeManager::NEVER,
                                                      .roomUntil = std::nullopt,
                                                      .budgetMs = 0},
                                         TimeRuleCase{.name = "TargetLessTheOverhead",
                                                      .clockMs = 26030,
                                                      .overheadMs = 30,
                                                      .clockUse = ClockUse::TARGET_AND_LIMIT,
                                                      .stopAt = 5000,
                                                      .roomUntil = 499,
                                                      .budgetMs = 837},
                                         TimeRuleCase{.name = "TargetOnTheLastMoveOfAPeriod",
                                                      .clockMs = 4000,
                                                      .movesPerControl = 1,
                                                      .clockUse = ClockUse::TARGET_AND_LIMIT,
                                                      .stopAt = 1000,
                                                      .roomUntil = 499,
                                                      .budgetMs = 500},
                                         TimeRuleCase{.name = "TargetCountsEveryMoveToGo",
                                                      .clockMs = 41000,
                                                      .movesPerControl = 40,
                                                      .clockUse = ClockUse::TARGET_AND_LIMIT,
                                                      .stopAt = 5000,
                                                      .roomUntil = 499,
                                                      .budgetMs = 1000},
                                         TimeRuleCase{.name = "TargetWithAnIncrementLargerThanTheClock",
                                                      .clockMs = 100,
                                                      .incrementMs = 1000,
                                                      .clockUse = ClockUse::TARGET_AND_LIMIT,
                                                      .stopAt = 25,
                                                      .roomUntil = 12,
                                                      .budgetMs = 12}),
                         rowName<TimeRuleCase>);

struct BudgetCase {
    const char* name;
    int movesDone;
    std::int64_t incrementMs;
    int movesPerControl;
    std::int64_t clockMs;
    std::int64_t budgetMs;
};

class MoveBudget : public testing::TestWithParam<BudgetCase> {};

TEST_P(MoveBudget, SharesTheClockAmongTheMovesLeft) {
    const BudgetCase& c = GetParam();
    EXPECT_EQ(TimeManager::moveBudget(c.movesDone, c.incrementMs, c.movesPerControl, c.clockMs), c.budgetMs);
}

INSTANTIATE_TEST_SUITE_P(Cases, MoveBudget,
                         testing::Values(BudgetCase{"FirstMoveOfForty", 0, 0, 40, 60000, 1463},
                                         BudgetCase{"LastMoveOfForty", 39, 0, 40, 60000, 30000},
                                         BudgetCase{"IncrementAdded", 0, 3000, 0, 60000, 4900},
                                         // A period shorter than the moves already counted still gives a sane share.
                                         BudgetCase{"PeriodShorterThanTheMovesDone", 45, 0, 40, 60000, 30000},
                                         BudgetCase{"OneMovePastThePeriod", 41, 0, 40, 60000, 30000},
                                         // Clock values out of the 32-bit range cannot overflow.
                                         BudgetCase{"ClockBeyond32Bits", 0, 0, 0, 30LL * 2147483647, 2147483647}),
                         rowName<BudgetCase>);

// Under UCI at full strength a move has a target, a twenty-sixth of the clock
// when no moves to go are given, and a hard limit of five targets; deeper
// iterations begin while under half the target, stretched while the best
// move is in doubt or the score falls.
TEST(TimeTarget, ATargetStretchesWithDoubtUpToItsHardLimit) {
    SearchLimits clock;
    clock.clockMs = 26030;
    clock.moveOverheadMs = 30;  // a clock of 26000: a target of 1000, a hard limit of 5000
    clock.clockUse = ClockUse::TARGET_AND_LIMIT;
    TimeManager time;
    time.start(clock, 0);
    EXPECT_EQ(time.stopAt(), 5000);
    EXPECT_TRUE(time.roomForIteration(2, 0, 499));
    EXPECT_FALSE(time.roomForIteration(2, 0, 500));

    time.weighIteration(true, 50);  // a new best move: 1.6 targets
    EXPECT_TRUE(time.roomForIteration(3, 0, 799));
    EXPECT_FALSE(time.roomForIteration(3, 0, 800));
    time.weighIteration(false, -50);  // the doubt halves, the score falls a pawn: 1.3 * 1.5 targets
    EXPECT_TRUE(time.roomForIteration(4, 0, 974));
    EXPECT_FALSE(time.roomForIteration(4, 0, 975));
    for (int i = 0; i < 10; ++i) time.weighIteration(true, -500 * i);
    EXPECT_FALSE(time.roomForIteration(5, 0, 1500)) << "never more than three targets";

    time.start(clock, 0);
    time.weighIteration(false, 0);
    time.weighIteration(false, -MATE_SCORE + 5);
    EXPECT_FALSE(time.roomForIteration(3, 0, 500)) << "a mate score is no fall";
}

TEST(TimePonderHit, APonderHitPutsTheSearchOnTheClockFromTheStartOfPondering) {
    TimeManager time;
    SearchLimits ponder;
    ponder.ponder = true;
    ponder.clockMs = 60000;
    time.start(ponder, 0);
    EXPECT_EQ(time.stopAt(), TimeManager::NEVER) << "pondering ends only at ponderhit or stop";
    EXPECT_EQ(time.ponderHit(500), 2000) << "the budget of 2000 ms counts from the start";
    EXPECT_EQ(time.pace(), SearchPace::CLOCK);
    time.start(ponder, 0);
    EXPECT_EQ(time.ponderHit(2500), 2500) << "the budget is spent: stop now";

    SearchLimits ponderMoveTime;
    ponderMoveTime.ponder = true;
    ponderMoveTime.moveTimeMs = 300;
    time.start(ponderMoveTime, 0);
    EXPECT_EQ(time.ponderHit(100), 300) << "the move time counts from the start too";
    time.start(ponderMoveTime, 0);
    EXPECT_EQ(time.ponderHit(1000), 1000);

    SearchLimits ponderNodes = ponder;
    ponderNodes.nodes = 5000;
    time.start(ponderNodes, 0);
    EXPECT_EQ(time.nodeLimit(), 5000) << "the nodes pondered are the move's";
    EXPECT_EQ(time.stopAt(), TimeManager::NEVER);
    time.ponderHit(100);
    EXPECT_EQ(time.nodeLimit(), 5000);
    EXPECT_EQ(time.pace(), SearchPace::BOUNDED) << "a node count comes before the clock, as without ponder";

    SearchLimits ponderDepth = ponder;
    ponderDepth.depth = 6;
    time.start(ponderDepth, 0);
    EXPECT_EQ(time.ponderHit(1000), 1000 + 60000 / 4) << "a depth on the clock, as without ponder";
    EXPECT_EQ(time.pace(), SearchPace::FIXED_DEPTH);
    EXPECT_EQ(time.maxDepth(), 6);
}

}  // namespace
}  // namespace kestrova
