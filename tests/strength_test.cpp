// Strength levels: the plan of each rating, the choice among root lines, and
// a level as the controller sees it (nothing changes with limiting off, the
// same seed plays the same moves, every move is legal and none far below the
// best, the answer comes after a while yet a stop is heard), and a short
// match in which the weaker level loses.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "board/notation.h"
#include "driver/engine.h"
#include "driver/xboard_result.h"
#include "search/strength.h"
#include "tests/fixture.h"
#include "tests/uci_session.h"
#include "tests/engine_door.h"

namespace kestrova {
namespace {

constexpr const char* NO_BOOK = "setoption name OwnBook value false";
constexpr const char* LIMIT = "setoption name UCI_LimitStrength value true";

// Middle games and endings with real choices in them: open lines, a pawn
// race, a piece en prise, a mate in one.
const std::vector<std::string> POSITIONS = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbqkbnr/ppp2ppp/8/3pp3/4P3/5Q2/PPPP1PPP/RNB1KBNR w KQkq - 0 3",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
};

std::string bestMoveOf(const std::string& output) {
    const std::size_t at = output.rfind("bestmove ");
    return at == std::string::npos ? "" : output.substr(at + 9, output.find_first_of(" \n", at + 9) - at - 9);
}

// The moves a session plays over every position, one "go" each.
std::vector<std::string> movesPlayed(const std::vector<std::string>& setup, const std::string& go) {
    std::vector<std::string> moves;
    for (const std::string& fen : POSITIONS) {
        std::vector<std::string> lines = setup;
        lines.push_back("position fen " + fen);
        lines.push_back(go);
        moves.push_back(bestMoveOf(answeredUciSession(lines)));
    }
    return moves;
}

TEST(StrengthPlan, WeakerLevelsSeeLessAndStrayFurther) {
    LevelPlan previous = planFor(StrengthLevel::LEAST_ELO);
    EXPECT_EQ(planFor(0).nodes, previous.nodes);
    EXPECT_EQ(planFor(-100000).depth, previous.depth);
    for (int elo = StrengthLevel::LEAST_ELO + 50; elo <= StrengthLevel::FULL_ELO + 500; elo += 50) {
        const LevelPlan plan = planFor(elo);
        EXPECT_GE(plan.depth, previous.depth) << elo;
        EXPECT_GE(plan.nodes, previous.nodes) << elo;
        EXPECT_LE(plan.worstLossCp, previous.worstLossCp) << elo;
        EXPECT_LE(plan.temperatureCp, previous.temperatureCp) << elo;
        // Never a hung minor piece or worse, even at the bottom.
        EXPECT_LT(plan.worstLossCp, 300) << elo;
        EXPECT_GE(plan.lines, 1) << elo;
        EXPECT_LE(plan.thinkPercent, 60) << elo;
        previous = plan;
    }
}

TEST(StrengthChoice, OnlyLinesWithinTheWorstLossAndTheBestMostOften) {
    const LevelPlan plan = planFor(StrengthLevel::LEAST_ELO);
    const int scores[] = {100, 60, 100 - plan.worstLossCp, 100 - plan.worstLossCp - 1, -MATE_SCORE + 5};
    int chosen[5] = {};
    for (std::uint64_t i = 1; i <= 20000; ++i) ++chosen[chooseLine(scores, 5, plan, mixBits(i))];
    EXPECT_GT(chosen[0], chosen[1]);
    EXPECT_GT(chosen[1], chosen[2]);
    EXPECT_GT(chosen[2], 0);
    EXPECT_EQ(chosen[3], 0) << "a line beyond the worst loss was played";
    EXPECT_EQ(chosen[4], 0) << "a line into a mate was played";
    // A mate found is always played; so is the only line.
    const int mating[] = {MATE_SCORE - 3, 500, 490};
    for (std::uint64_t i = 1; i <= 1000; ++i) EXPECT_EQ(chooseLine(mating, 3, plan, mixBits(i)), 0);
    EXPECT_EQ(chooseLine(scores, 1, plan, ~0ULL), 0);
}

// The lines of a search but those that show the root move being searched,
// which come only after a second, as fast or slow as the build is.
std::string searchLines(const std::string& output) {
    std::string kept;
    for (const std::string& line : linesOf(withoutTimes(output)))
        if (line.find(" currmove ") == std::string::npos && !line.starts_with("info string")) kept += line + '\n';
    return kept;
}

// Limiting off, or a level at full strength, searches exactly as before:
// the same lines, nodes and move.
TEST(StrengthUci, LimitingOffOrAtFullStrengthChangesNothing) {
    const std::vector<std::string> plain = {NO_BOOK, "position fen " + POSITIONS[1], "go depth 5"};
    const std::string expected = searchLines(answeredUciSession(plain));
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"setoption name UCI_Elo value 700", "setoption name Seed value 9"},
          std::vector<std::string>{LIMIT, "setoption name UCI_Elo value 100000"},
          std::vector<std::string>{LIMIT, "setoption name UCI_Elo value 1990"},
          std::vector<std::string>{LIMIT, "setoption name UCI_Elo value 700",
                                   "setoption name UCI_LimitStrength value false"}}) {
        std::vector<std::string> lines = options;
        lines.insert(lines.end(), plain.begin(), plain.end());
        EXPECT_EQ(searchLines(answeredUciSession(lines)), expected) << asInput(options);
    }
}

// The top of the rows is the full search without the table, which is what
// that rating was measured as: node for node the search of Hash 0.
TEST(StrengthUci, TheTopOfTheRowsIsTheFullSearchWithoutTheTable) {
    const std::vector<std::string> search = {NO_BOOK, "position fen " + POSITIONS[1], "go depth 5"};
    std::vector<std::string> tableFree = {"setoption name Hash value 0"};
    tableFree.insert(tableFree.end(), search.begin(), search.end());
    std::vector<std::string> atTop = {LIMIT, "setoption name UCI_Elo value 1800"};
    atTop.insert(atTop.end(), search.begin(), search.end());
    const std::string expected = searchLines(answeredUciSession(tableFree));
    EXPECT_EQ(searchLines(answeredUciSession(atTop)), expected);
    EXPECT_NE(searchLines(answeredUciSession(search)), expected) << "the table changed nothing to tell them apart";
}

// Above the rows the full search keeps its table and stops at the nodes of
// its rating, ever more of them up to full strength, which has no bound;
// its move is its best line's.
TEST(StrengthUci, AboveTheRowsTheTableSearchIsHeldToItsNodes) {
    std::int64_t previousCap = 0;
    for (int elo = StrengthLevel::TABLE_FREE_ELO + 1; elo < StrengthLevel::FULL_ELO; elo += 17) {
        const LevelBounds bounds = boundsFor({true, elo, 1});
        EXPECT_GT(bounds.nodesAfterFirstDepth, previousCap) << elo;
        EXPECT_EQ(bounds.depth, LevelBounds{}.depth) << elo;
        previousCap = bounds.nodesAfterFirstDepth;
    }
    EXPECT_LT(boundsFor({true, StrengthLevel::FULL_ELO - 1, 1}).nodesAfterFirstDepth,
              LevelBounds{}.nodesAfterFirstDepth);
    // The nodes 1900 was measured with: another figure wants another match.
    EXPECT_EQ(boundsFor({true, 1900, 1}).nodesAfterFirstDepth, 897674);
    for (const int elo : {StrengthLevel::TABLE_FREE_ELO, StrengthLevel::FULL_ELO, 100000}) {
        const LevelBounds none = boundsFor({true, elo, 1});
        EXPECT_EQ(none.nodesAfterFirstDepth, LevelBounds{}.nodesAfterFirstDepth) << elo;
        EXPECT_EQ(none.depth, LevelBounds{}.depth) << elo;
    }

    const int elo = StrengthLevel::TABLE_FREE_ELO + 1;
    const std::int64_t cap = boundsFor({true, elo, 1}).nodesAfterFirstDepth;
    const std::vector<std::string> said =
        linesOf(searchLines(answeredUciSession({LIMIT, "setoption name UCI_Elo value " + std::to_string(elo), NO_BOOK,
                                                "position fen " + POSITIONS[1], "go depth 30"})));
    ASSERT_GE(said.size(), 3U);
    // The last line shown, a depth finished or the move of the depth the
    // nodes cut: the node count is read every 1024 nodes.
    const std::string& last = said[said.size() - 2];
    ASSERT_TRUE(last.starts_with("info depth ")) << last;
    const std::int64_t nodes = std::stoll(last.substr(last.find(" nodes ") + 7));
    EXPECT_LE(nodes, cap + 1024) << last;
    EXPECT_GT(nodes, cap / 8) << last;
    EXPECT_LT(std::stoi(last.substr(11)), 30) << last;
    EXPECT_EQ(last.find(" hashfull 0 "), std::string::npos) << "the table was left unused: " << last;
    const std::string move = last.substr(last.find(" pv ") + 4);
    EXPECT_TRUE(said.back().starts_with("bestmove " + move.substr(0, move.find(' ')))) << said.back();
}

TEST(StrengthUci, OptionsAnnouncedAndBadValuesClampedOrRefused) {
    const std::string handshake = uciSession({"uci"});
    EXPECT_NE(handshake.find("option name UCI_LimitStrength type check default false\n"), std::string::npos);
    EXPECT_NE(handshake.find("option name UCI_Elo type spin default 1990 min 600 max 1990\n"), std::string::npos);
    EXPECT_NE(handshake.find("option name Seed type spin default 0 min 0 max 2147483647\n"), std::string::npos);
    EXPECT_EQ(uciSession({"setoption name UCI_Elo value 5", "setoption name uci_elo value 99999999999999999999",
                          "setoption name UCI_Elo value strong", "setoption name UCI_LimitStrength value yes",
                          "setoption name Seed value -1"}),
              "info string option UCI_Elo takes 600 to 1990: 5 is taken as 600\n"
              "info string option UCI_Elo takes 600 to 1990: 99999999999999999999 is taken as 1990\n"
              "info string option UCI_Elo takes a number from 600 to 1990, not strong\n"
              "info string option UCI_LimitStrength takes true or false, not yes\n"
              "info string option Seed takes 0 to 2147483647: -1 is taken as 0\n");
}

// The same seed plays the same moves; another seed, at a level that weighs
// several lines, plays others somewhere.
TEST(StrengthUci, ASeedReplaysTheSameMoves) {
    const auto level = [](int elo, int seed) {
        return std::vector<std::string>{NO_BOOK, LIMIT, "setoption name UCI_Elo value " + std::to_string(elo),
                                        "setoption name Seed value " + std::to_string(seed)};
    };
    for (const int elo : {600, 1000, 1500}) {
        const std::vector<std::string> first = movesPlayed(level(elo, 11), "go depth 20");
        EXPECT_EQ(movesPlayed(level(elo, 11), "go depth 20"), first) << elo;
        EXPECT_EQ(first[4], "d1d8") << "the mate in one is always played";
    }
    std::vector<std::vector<std::string>> bySeed;
    for (int seed = 1; seed <= 6; ++seed) bySeed.push_back(movesPlayed(level(600, seed), "go nodes 100000"));
    bool differ = false;
    for (const auto& moves : bySeed) differ = differ || moves != bySeed[0];
    EXPECT_TRUE(differ) << "six seeds played the same moves";
}

// A level weighs more lines than the two a GUI asked for; the line it plays
// is shown within those two, in the last slot when it ranks below them, and
// heads the move answered.
TEST(StrengthUci, TheLinePlayedIsNumberedWithinTheLinesAskedFor) {
    const auto level = [](int seed, const std::string& fen) {
        return std::vector<std::string>{NO_BOOK,
                                        "setoption name MultiPV value 2",
                                        LIMIT,
                                        "setoption name UCI_Elo value 600",
                                        "setoption name Seed value " + std::to_string(seed),
                                        "position fen " + fen,
                                        "go depth 20"};
    };
    EXPECT_EQ(searchLines(answeredUciSession(level(1, POSITIONS[0]))),
              "info depth 1 seldepth 11 multipv 1 score cp 13 nodes 865 nps _ hashfull 0 time _ pv b1c3\n"
              "info depth 1 seldepth 11 multipv 2 score cp 8 nodes 865 nps _ hashfull 0 time _ pv d2d3\n"
              "info depth 1 seldepth 11 multipv 2 score cp -7 nodes 865 nps _ hashfull 0 time _ pv f3g5\n"
              "bestmove f3g5\n");
    for (int seed = 1; seed <= 12; ++seed) {
        for (const std::string& fen : {POSITIONS[0], POSITIONS[1]}) {
            const std::vector<std::string> lines = linesOf(answeredUciSession(level(seed, fen)));
            std::string depth, shown;  // the last depth reported, and its lines from their moves on
            for (const std::string& line : lines) {
                if (!line.starts_with("info depth ")) continue;
                EXPECT_TRUE(line.find(" multipv 1 ") != std::string::npos ||
                            line.find(" multipv 2 ") != std::string::npos)
                    << line;
                if (line.substr(0, line.find(" multipv ")) != depth) shown.clear();
                depth = line.substr(0, line.find(" multipv "));
                shown += line.substr(line.find(" pv ")) + "\n";
            }
            ASSERT_FALSE(lines.empty());
            const std::string move = bestMoveOf(lines.back());
            EXPECT_NE(shown.find(" pv " + move), std::string::npos) << seed << ' ' << fen;
        }
    }
}

// Records the lines a search reports: the level's own choice comes last.
struct LineRecorder final : SearchReporter {
    std::vector<IterationReport> reports;
    void iterationDone(const IterationReport& report) override { reports.push_back(report); }
    void chosenWithoutReport(const IterationReport& report) override { reports.push_back(report); }
    void remark(std::string_view) override {}
};

// Self-play at the weakest level, move after move: every move is legal, and
// none scores more than the level's worst loss below the best line of its
// depth.
// On UCI's clock full strength has a target and a hard limit of five
// targets (60000 / 26 ms each); a level of the rows keeps to the budget and
// the emergency share of the clock instead, as a person's time would. From
// the rows' top up the full search's clock rules hold.
TEST(StrengthClock, ALevelKeepsToTheBudgetWhateverTheClockRule) {
    const struct {
        bool limited;
        int elo;
        std::int64_t hardLimitMs;
    } cases[] = {{false, 1000, 11535}, {true, 1000, 15000}, {true, 1799, 15000},
                 {true, 1800, 11535},  {true, 1900, 11535}, {true, 1990, 11535}};
    for (const auto& c : cases) {
        TestEngine test("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");  // a mate in one ends the search at once
        SearchLimits limits;
        limits.clockMs = 60000;
        limits.clockUse = ClockUse::TARGET_AND_LIMIT;
        limits.strength = {c.limited, c.elo, 1};
        test.search->go(limits, *test.board);
        EXPECT_EQ(test.search->stopAt - test.search->startTime, c.hardLimitMs) << c.limited << ' ' << c.elo;
    }
}

TEST(StrengthGames, TheWeakestLevelPlaysLegalMovesNeverFarBelowTheBest) {
    const LevelPlan plan = planFor(StrengthLevel::LEAST_ELO);
    LineRecorder recorder;
    Engine engine(recorder);
    int movesPlayed = 0;
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        EngineTestDoor::board(engine).newGame();
        EngineTestDoor::board(engine).generateMoves();
        std::ostringstream results;
        for (int ply = 0; ply < 160 && !checkGameEnd(engine, results); ++ply) {
            SearchLimits limits;
            limits.strength = {true, StrengthLevel::LEAST_ELO, seed};
            recorder.reports.clear();
            engine.go(limits);
            const std::optional<Move> move = engine.bestMove();
            ASSERT_TRUE(move.has_value());
            ASSERT_TRUE(EngineTestDoor::board(engine).tryMove(*move)) << toText(*move);
            const IterationReport& played = recorder.reports.back();
            ASSERT_TRUE(played.pv[0].sameSquares(*move));
            for (const IterationReport& report : recorder.reports) {
                if (report.depth == played.depth && report.line == 0 && report.bound == ScoreBound::EXACT &&
                    !isMateScore(report.score)) {
                    EXPECT_LE(report.score - played.score, plan.worstLossCp) << toText(*move);
                }
            }
            ASSERT_TRUE(EngineTestDoor::board(engine).playGameMove(*move));
            EngineTestDoor::board(engine).generateMoves();
            ++movesPlayed;
        }
    }
    EXPECT_GT(movesPlayed, 200);
}

// A level on the clock answers after a share of its budget, not at once,
// and a stop during that wait is answered at once.
TEST(StrengthUciLive, ALevelTakesItsTimeYetHearsStop) {
    using Clock = std::chrono::steady_clock;
    LiveSession live;
    for (const char* line : {NO_BOOK, LIMIT, "setoption name UCI_Elo value 700"}) live.send(line);
    live.send("position fen " + POSITIONS[0]);
    Clock::time_point began = Clock::now();
    // A budget of 2 s: the weakest levels wait at least a fifth of it.
    live.send("go wtime 60000 btime 60000");
    ASSERT_TRUE(live.waitFor("bestmove "));
    EXPECT_GE(Clock::now() - began, std::chrono::milliseconds(300));
    live.send("go wtime 6000000 btime 6000000");
    ASSERT_TRUE(live.waitFor("info depth 1 "));
    live.send("isready");
    ASSERT_TRUE(live.waitFor("readyok", std::chrono::seconds(1)));
    began = Clock::now();
    live.send("stop");
    ASSERT_TRUE(live.waitFor("bestmove ", std::chrono::seconds(2)));
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(2));
}

// Two levels play each other from the initial position, each seed giving
// another game, colours alternating; the result is the stronger level's
// score in points.
double strongerScore(int weakElo, int strongElo, int games) {
    SilentReporter silent;
    Engine engine(silent);
    double points = 0;
    for (int game = 0; game < games; ++game) {
        Board& board = EngineTestDoor::board(engine);
        board.newGame();
        board.generateMoves();
        const int strongSide = game % 2 == 0 ? WHITE : BLACK;
        std::ostringstream result;
        int ply = 0;
        for (; ply < 300 && !checkGameEnd(engine, result); ++ply) {
            SearchLimits limits;
            const bool strongToMove = board.side == strongSide;
            limits.strength = {true, strongToMove ? strongElo : weakElo, static_cast<std::uint64_t>(game + 1)};
            engine.go(limits);
            board.playGameMove(*engine.bestMove());
            board.generateMoves();
        }
        const std::string said = result.str();
        if (said.starts_with("1/2") || ply == 300) {
            points += 0.5;
        } else if (said.starts_with(strongSide == WHITE ? "1-0" : "0-1")) {
            points += 1;
        }
    }
    return points;
}

TEST(StrengthSlow, LowerLevelsLoseToHigherOnes) {
    constexpr int GAMES = 10;
    EXPECT_GE(strongerScore(600, 1100, GAMES), 0.7 * GAMES);
    EXPECT_GE(strongerScore(900, 1400, GAMES), 0.7 * GAMES);
}

}  // namespace
}  // namespace kestrova
