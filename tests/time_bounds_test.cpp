// Every search with a clock ends within its share of the clock, however much
// there is to capture, and still leaves a legal move; a fixed depth set
// together with a clock gives way to the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/notation.h"
#include "book/book.h"
#include "fuzz/replay.h"
#include "search/search.h"
#include "tests/fixture.h"
#include "tests/snapshot.h"
#include "tests/thinking_lines.h"
#include "tests/transcript.h"
#include "tests/engine_door.h"

namespace kestrova {
namespace {

// Sixteen queens that can all take one another: the first iteration's
// quiescence search alone runs to some thirteen million nodes.
constexpr const char* QUEENS_EVERYWHERE = "k1qQ1qQ1/2Q1QQ1q/3Q4/1Qq5/1q4q1/1q1q3Q/8/5qQK w - - 0 1";
constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// Far below what the first iteration on QUEENS_EVERYWHERE needs.
constexpr std::int64_t FEW_NODES = 1000000;

// Whether `text` is a legal move in the position the FEN describes.
bool isLegalMove(const char* fen, const std::string& text) {
    TestBoard board = boardAt(fen);
    return playMove(*board, text);
}

// The engine's move in a transcript, without the "move " before it.
std::string movePlayed(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.starts_with("move ")) return line.substr(5);
    return "";
}

// A clock of 10 ms, and one that has already run out.
TEST(TimedSearch, TheFirstIterationGivesUpAtTheClocksShare) {
    for (const char* clock : {"time 1", "time -1"}) {
        Session s({"force", std::string("setboard ") + QUEENS_EVERYWHERE, clock, "go"});
        const std::vector<std::string> lines = linesOf(s.run());
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), isThinkingLine))
            << clock << ": an iteration given up reports nothing";
        EXPECT_TRUE(isLegalMove(QUEENS_EVERYWHERE, movePlayed(lines))) << clock << ": " << movePlayed(lines);
        EXPECT_LT(searchOf(s.loop).nodes, FEW_NODES) << clock;
    }
}

TEST(TimedSearch, AFixedDepthGivesWayToTheClock) {
    Session s({"level 40 0:02 0", "sd 7", "time 1", "force", std::string("setboard ") + KIWIPETE, "go"});
    const std::vector<std::string> lines = linesOf(s.run());
    const auto finished = std::count_if(lines.begin(), lines.end(), isThinkingLine);
    EXPECT_LT(finished, 7) << "depth 7 of this position takes seconds, the clock has 10 ms";
    for (int i = 0; i < finished; ++i) EXPECT_TRUE(lines[i].starts_with(std::to_string(i + 1) + " ")) << lines[i];
    EXPECT_TRUE(isLegalMove(KIWIPETE, movePlayed(lines))) << movePlayed(lines);
}

// "st 1" gives every move its second, less a margin that keeps the move in
// time, whatever clock the controller sends alongside: the search is given up
// at 950 ms, and it does not end long before (a thirtieth of the clock would
// be 33 ms). A fixed depth may end it sooner.
TEST(TimedSearch, StGivesEveryMoveItsTime) {
    for (const char* clock : {"time 100", "time 1", "time 0", "time 99999999"}) {
        Session s({"st 1", clock, "otim 100", "nopost", "force", std::string("setboard ") + KIWIPETE, "go"});
        const auto start = std::chrono::steady_clock::now();
        const std::string out = s.run();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(searchOf(s.loop).stopAt - searchOf(s.loop).startTime, 950) << clock;
        EXPECT_GT(took, std::chrono::milliseconds(500)) << clock;
        EXPECT_LT(took, std::chrono::milliseconds(1500)) << clock;
        EXPECT_TRUE(isLegalMove(KIWIPETE, movePlayed(linesOf(out)))) << clock << ": " << out;
    }
    Session depthFirst({"st 1", "sd 1", "nopost", "force", std::string("setboard ") + KIWIPETE, "go"});
    EXPECT_EQ(linesOf(depthFirst.run()).size(), 1u);
    EXPECT_EQ(searchOf(depthFirst.loop).iterationDepth, 2) << "the one iteration of depth 1 is done";
}

// On the clock at full strength a move has a target (the clock shared among
// the moves to go, the level's moves per period or 25, plus one) and gives
// up at five targets; a level keeps its budget, whose only hard stop is the
// emergency share of a quarter, and so does a fixed depth. A mate in one ends
// the search at its second iteration, long before either.
TEST(TimedSearch, OnTheClockAtFullStrengthAMoveHasATargetAndAHardLimit) {
    const OptionSetting LEVEL_1000[] = {{findOption("UCI_LimitStrength"), 1}, {findOption("UCI_Elo"), 1000}};
    constexpr const char* MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
    const struct {
        std::vector<std::string> settings;
        bool atLevel;
        std::int64_t hardStopMs;
    } cases[] = {
        {{"level 0 5 0", "time 2600"}, false, 5 * 26000 / 26},
        {{"level 40 5 0", "time 4100"}, false, 5 * 41000 / 41},
        {{"level 40 5 0", "time 4100", "sd 3"}, false, 41000 / 4},
        {{"level 40 5 0", "time 4100"}, true, 41000 / 4},
    };
    for (const auto& [settings, atLevel, hardStopMs] : cases) {
        std::vector<std::string> lines = settings;
        lines.insert(lines.end(), {"nopost", "force", std::string("setboard ") + MATE_IN_ONE, "go"});
        Session s(lines);
        if (atLevel) s.loop.presetOptions(LEVEL_1000);
        EXPECT_EQ(movePlayed(linesOf(s.run())), "d1d8") << asInput(lines);
        EXPECT_EQ(searchOf(s.loop).stopAt - searchOf(s.loop).startTime, hardStopMs) << asInput(lines) << atLevel;
    }
}

// A clock of 1 ms leaves a share of 0 ms: the search stops at its first look
// at the clock, before any root move of the first iteration is finished, and
// must still name a legal move and leave the board as it was.
TEST(TimedSearch, AStopBeforeAnyRootMoveIsFinishedStillLeavesALegalMove) {
    const auto bothEntries = {+[](TestEngine& e) {
                                  SearchLimits onTheClock;
                                  onTheClock.clockMs = 1;
                                  e.search->go(onTheClock, *e.board);
                              },
                              +[](TestEngine& e) { e.search->thinkToDepth(5, 1, *e.board); }};
    for (auto run : bothEntries) {
        TestEngine engine(QUEENS_EVERYWHERE);
        const Snapshot before = snapshotOf(*engine.board, ListOrder::AsSets);
        run(engine);
        EXPECT_TRUE(engine.search->stopped);
        EXPECT_EQ(engine.out.str(), "") << "no thinking line for an iteration given up";
        ASSERT_TRUE(engine.search->bestMove());
        EXPECT_TRUE(isLegalMove(QUEENS_EVERYWHERE, toText(*engine.search->bestMove())));
        EXPECT_EQ(snapshotOf(*engine.board, ListOrder::AsSets), before);
        EXPECT_TRUE(engine.board->isConsistent());
    }
}

// The fuzz target's own check, on inputs of each kind it reads: a clock byte
// (clock 1 + byte % 100 ms), a mode byte (a fixed depth modulo 16, the last
// move of a period from bit 4, and from bit 5 on a protocol with a clock of
// zero, below zero or of centuries), then the position.
TEST(TimedSearch, TheFuzzTargetsInputsEndWithinTheirClock) {
    using namespace std::string_literals;
    const std::string inputs[] = {
        "\x09\x00"s + QUEENS_EVERYWHERE,
        "\x09\x17"s + QUEENS_EVERYWHERE,
        "\x31\x10"s + "qqqq1k2/qqqq4/q7/8/8/8/QQQQ4/QQQQQ1K1 w - - 0 1",
        "\x00\x07"s + KIWIPETE,
        "\x20\x01"s + "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
        "\x05"s,
        // Clocks of zero, below zero and of centuries, in both protocols.
        "\x00\x20"s + QUEENS_EVERYWHERE,
        "\x31\x40"s + QUEENS_EVERYWHERE,
        "\x07\x60"s + KIWIPETE,
        "\x08\x80"s + QUEENS_EVERYWHERE,
        "\x09\x80"s + "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
        "\x01\xa0"s + QUEENS_EVERYWHERE,
        "\x02\xc0"s + QUEENS_EVERYWHERE,
        "\x03\xe0"s + QUEENS_EVERYWHERE,
        "\x04\xe0"s + "8/8/8 w - - 0 1",
    };
    for (const std::string& input : inputs) EXPECT_EQ(fuzz::replayTimedSearch(input), "") << input;
}

}  // namespace
}  // namespace kestrova
