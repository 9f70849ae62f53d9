// The search on several threads: one thread is the search alone, node for
// node; more threads search beside it through the table they share, their
// nodes counted with its own, and every way a search ends ends them too.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/engine_door.h"
#include "tests/fixture.h"
#include "tests/uci_session.h"

namespace kestrova {
namespace {

constexpr const char* ITALIAN = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
constexpr const char* MATE_IN_TWO = "k7/8/2K5/8/8/8/8/1R6 w - - 0 1";
constexpr const char* NO_BOOK = "setoption name OwnBook value false";
constexpr const char* FOUR_THREADS = "setoption name Threads value 4";
constexpr const char* NO_TABLE = "setoption name Hash value 0";
constexpr const char* SAID_WITHOUT_TABLE =
    "info string Threads 4 share the transposition table, and Hash is 0: searches run on one thread until it is "
    "set\n";

std::string fen(const char* text) { return std::string("position fen ") + text; }

// What a script is answered, without what depends on the time a search
// takes: the times and speeds, and the root moves shown once it has run
// for a second (as a slow build's may).
std::string withoutTimedLines(const std::string& text) {
    std::string kept;
    for (const std::string& line : linesOf(withoutTimes(text)))
        if (line.find(" currmove ") == std::string::npos) kept += line + '\n';
    return kept;
}

std::string answered(const std::vector<std::string>& lines) { return withoutTimedLines(answeredUciSession(lines)); }

void sendAll(LiveSession& live, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) live.send(line);
}

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

TEST(UciThreads, ValuesOutsideTheRangeAreTakenAsTheNearest) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2", ""},
        {"0", "info string option Threads takes 1 to 64: 0 is taken as 1\n"},
        {"-3", "info string option Threads takes 1 to 64: -3 is taken as 1\n"},
        {"99999999999999999999", "info string option Threads takes 1 to 64: 99999999999999999999 is taken as 64\n"},
        {"four", "info string option Threads takes a number from 1 to 64, not four\n"},
    };
    for (const auto& [value, said] : cases) EXPECT_EQ(answered({"setoption name Threads value " + value}), said);
}

// The helpers help through the table alone: without one the search is the
// search on one thread, and the controller is told so, whichever of the two
// options it set last.
TEST(UciThreads, WithoutATableTheSearchRunsOnOneThread) {
    const std::vector<std::string> search = {NO_BOOK, fen(ITALIAN), "go depth 4"};
    const std::string alone = answered(joined({NO_TABLE}, search));
    EXPECT_EQ(answered(joined({NO_TABLE, FOUR_THREADS}, search)), SAID_WITHOUT_TABLE + alone);
    EXPECT_EQ(answered(joined({FOUR_THREADS, NO_TABLE}, search)), SAID_WITHOUT_TABLE + alone);
    EXPECT_EQ(answered({NO_TABLE, FOUR_THREADS, "setoption name Hash value 1"}), SAID_WITHOUT_TABLE);
}

// Threads set back to one search node for node as an engine that never had
// more, the table's fill included.
TEST(UciThreads, OneThreadIsTheSearchAlone) {
    const std::vector<std::string> search = {NO_BOOK, "ucinewgame", fen(ITALIAN), "go depth 5"};
    EXPECT_EQ(answered(joined({FOUR_THREADS, "setoption name Threads value 1"}, search)), answered(search));
}

// Every rating below full strength was measured on one thread, and stays
// so: a level plays the same moves, node for node, whatever Threads says,
// one of the rows without a table as one above them with it.
TEST(UciThreads, ALevelSearchesOnOneThread) {
    for (const std::string elo : {"1200", "1900"}) {
        const std::vector<std::string> level = {NO_BOOK,
                                                "setoption name UCI_LimitStrength value true",
                                                "setoption name UCI_Elo value " + elo,
                                                "setoption name Seed value 3",
                                                fen(ITALIAN),
                                                "go depth 20"};
        EXPECT_EQ(answered(joined({FOUR_THREADS}, level)), answered(level)) << elo;
    }
}

// Threads set again between searches end the helpers there were and make
// new ones, which wait for the next search and help it alone.
TEST(UciThreads, ThreadsSetAgainBetweenSearchesHelpTheNextOne) {
    const std::string out =
        answeredUciSession({NO_BOOK, FOUR_THREADS, fen(ITALIAN), "go depth 6", "setoption name Threads value 3",
                            "go depth 6", "setoption name Threads value 4", "go depth 6"});
    int answers = 0;
    for (const std::string& line : linesOf(out)) answers += line.starts_with("bestmove ") ? 1 : 0;
    EXPECT_EQ(answers, 3) << out;
}

// A Threads set while a search runs waits for its answer, as every option
// does, and the next search runs on the threads it set.
TEST(UciThreads, ThreadsSetDuringASearchApplyAfterIt) {
    const std::vector<std::string> next = {"ucinewgame", fen(ITALIAN), "go depth 4"};
    LiveSession live;
    sendAll(live, {NO_BOOK, FOUR_THREADS, fen(ITALIAN), "go infinite"});
    ASSERT_TRUE(live.waitFor("info depth 3 "));
    sendAll(live, joined({"setoption name Threads value 1"}, next));
    live.send("stop");
    ASSERT_TRUE(live.waitFor("bestmove "));
    ASSERT_TRUE(live.waitFor("bestmove "));
    live.finish();
    const std::string alone = answered(joined({NO_BOOK}, next));
    EXPECT_TRUE(withoutTimedLines(live.outputBuffer.text()).ends_with(alone)) << live.outputBuffer.text();
}

// While the helpers search, isready is answered and stop, ponderhit and
// quit are heard as with one thread; the end of input stops every search.
TEST(UciThreads, EveryWayASearchEndsStopsTheHelpers) {
    {
        LiveSession live;
        sendAll(live, {FOUR_THREADS, fen(ITALIAN), "go infinite"});
        ASSERT_TRUE(live.waitFor("info depth 3 "));
        live.send("isready");
        ASSERT_TRUE(live.waitFor("readyok"));
        EXPECT_EQ(live.outputBuffer.text().find("bestmove"), std::string::npos);
        live.send("stop");
        ASSERT_TRUE(live.waitFor("bestmove "));
    }
    {
        LiveSession live;
        sendAll(live, {FOUR_THREADS, fen(ITALIAN), "go ponder wtime 400 btime 400"});
        ASSERT_TRUE(live.waitFor("info depth 2 "));
        live.send("ponderhit");
        ASSERT_TRUE(live.waitFor("bestmove "));
    }
    {
        LiveSession live;
        sendAll(live, {FOUR_THREADS, fen(ITALIAN), "go infinite"});
        ASSERT_TRUE(live.waitFor("info depth 2 "));
        live.send("quit");
        live.runner.join();
        EXPECT_EQ(live.outputBuffer.text().find("bestmove"), std::string::npos);
    }
    for (const std::string go : {"go infinite", "go depth 40", "go movetime 3600000", "go nodes 9999999999"}) {
        const std::string out = uciSessionEndedAfter({FOUR_THREADS, fen(ITALIAN), go}, "info depth 3 ");
        EXPECT_TRUE(linesOf(out).back().starts_with("bestmove ")) << go << "\n" << out;
    }
}

// The limits end a search on several threads with a move: the depth, the
// move time, the clock, the nodes (counted over every thread), a mate, and
// several lines or chosen moves.
TEST(UciThreads, EveryLimitEndsTheSearchWithAMove) {
    for (const std::string go : {"go depth 6", "go movetime 100", "go wtime 1000 btime 1000", "go nodes 50000"}) {
        const std::string out = answeredUciSession({NO_BOOK, FOUR_THREADS, fen(ITALIAN), go});
        EXPECT_TRUE(linesOf(out).back().starts_with("bestmove ")) << go << "\n" << out;
    }
    const std::string mate = answeredUciSession({FOUR_THREADS, fen(MATE_IN_TWO), "go mate 2"});
    EXPECT_NE(mate.find("score mate 2 "), std::string::npos) << mate;
    const std::string lines = answeredUciSession({NO_BOOK, FOUR_THREADS, "setoption name MultiPV value 3", fen(ITALIAN),
                                                  "go depth 5 searchmoves d2d3 b1c3 a2a3"});
    EXPECT_NE(lines.find("info depth 5 seldepth"), std::string::npos) << lines;
    EXPECT_NE(lines.find(" multipv 3 "), std::string::npos) << lines;
    const std::string best = lines.substr(lines.rfind("bestmove ") + 9, 4);
    EXPECT_TRUE(best == "d2d3" || best == "b1c3" || best == "a2a3") << lines;
}

// The nodes a search reports are every thread's: a node limit is a limit on
// all of them, which the main search alone does not reach.
TEST(SearchThreads, NodesAreCountedOverEveryThread) {
    TestEngine test(ITALIAN);
    ASSERT_TRUE(test.engine.resizeHash(16));
    ASSERT_EQ(test.engine.setThreads(4), 4);
    SearchLimits limits;
    limits.nodes = 200000;
    const EngineMove chosen = test.engine.go(limits);
    ASSERT_TRUE(chosen.move.has_value());
    EXPECT_GE(chosen.nodes, limits.nodes);
    EXPECT_LT(test.search->nodes, limits.nodes);
    EXPECT_EQ(chosen.nodes, test.search->nodesOfAllThreads());
    EXPECT_TRUE(test.board->isConsistent());
    EXPECT_EQ(test.board->ply, 0);
}

}  // namespace
}  // namespace kestrova
