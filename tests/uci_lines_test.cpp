// What analysis GUIs and testers ask of the UCI side beyond a move: several
// lines, chosen root moves, a line for every move played, pondering, and the
// cache's size, which never changes a search.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/uci_session.h"

namespace kestrova {
namespace {

constexpr const char* NO_BOOK = "setoption name OwnBook value false";
constexpr const char* NO_TABLE = "setoption name Hash value 0";
constexpr const char* MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";  // Rd8#
constexpr const char* ITALIAN = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr const char* ROOK_ENDING = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
constexpr const char* PROMOTION_RACE = "2r3k1/1P3ppp/8/8/8/8/5PPP/6K1 w - - 0 1";
// The first iteration's quiescence search alone takes far more than a
// thousand nodes.
// Seen in games: the best move stays, its reply changes in a depth cut short.
constexpr const char* ROOK_AND_KNIGHTS = "R7/1pk1q3/3p2n1/1Pp5/P2pP3/8/PBBP2PK/R7 w - - 0 26";
constexpr const char* QUEENS_EVERYWHERE = "k1qQ1qQ1/2Q1QQ1q/3Q4/1Qq5/1q4q1/1q1q3Q/8/5qQK w - - 0 1";

std::string fen(const char* text) { return std::string("position fen ") + text; }

// One info line of a finished iteration, by its fields.
struct InfoLine {
    int depth = 0;
    int line = 1;  // the multipv field, 1 without one
    std::string score;
    std::int64_t nodes = 0;
    std::vector<std::string> pv;
};

std::vector<InfoLine> infoLines(const std::string& output) {
    std::vector<InfoLine> found;
    for (const std::string& text : linesOf(output)) {
        if (!text.starts_with("info depth ") || text.find(" pv ") == std::string::npos) continue;
        std::istringstream words(text.substr(5));
        InfoLine info;
        for (std::string word; words >> word;) {
            if (word == "depth") {
                words >> info.depth;
            } else if (word == "multipv") {
                words >> info.line;
            } else if (word == "nodes") {
                words >> info.nodes;
            } else if (word == "score") {
                std::string kind, value;
                words >> kind >> value;
                info.score = kind + " " + value;
            } else if (word == "pv") {
                for (std::string move; words >> move;) info.pv.push_back(move);
            }
        }
        found.push_back(info);
    }
    return found;
}

std::string bestMoveOf(const std::string& output) {
    for (const std::string& line : linesOf(output))
        if (line.starts_with("bestmove ")) return line.substr(9, line.find(' ', 9) - 9);
    return "";
}

// The reply "bestmove" names to ponder on, empty when it names none.
std::string ponderMoveOf(const std::string& output) {
    for (const std::string& line : linesOf(output)) {
        const std::size_t at = line.find(" ponder ");
        if (line.starts_with("bestmove ") && at != std::string::npos) return line.substr(at + 8);
    }
    return "";
}

TEST(UciLines, SeveralLinesComeBestFirstEachWithItsOwnMove) {
    EXPECT_EQ(
        withoutTimes(answeredUciSession({NO_TABLE, "setoption name MultiPV value 3", fen(MATE_IN_ONE), "go depth 2"})),
        "info depth 1 seldepth 1 multipv 1 score mate 1 nodes 60 nps _ hashfull 0 time _ pv d1d8\n"
        "info depth 1 seldepth 1 multipv 2 score cp 552 nodes 60 nps _ hashfull 0 time _ pv f2f4\n"
        "info depth 1 seldepth 1 multipv 3 score cp 552 nodes 60 nps _ hashfull 0 time _ pv g2g4\n"
        "info depth 2 seldepth 4 multipv 1 score mate 1 nodes 214 nps _ hashfull 0 time _ pv d1d8\n"
        "info depth 2 seldepth 4 multipv 2 score cp 550 nodes 214 nps _ hashfull 0 time _ pv f2f4 h7h5\n"
        "info depth 2 seldepth 4 multipv 3 score cp 550 nodes 214 nps _ hashfull 0 time _ pv g2g4 g7g5\n"
        "bestmove d1d8\n");
}

// The best of several lines is what the search of one line finds: the same
// score at every depth, and the same move. (With the table the two searches
// differ in what they stored, and the evaluation reads the mobility of the
// last generation, so a few centipawns may differ: compared without it.)
TEST(UciLines, TheFirstOfSeveralLinesIsTheSingleLine) {
    for (const char* position : {ITALIAN, KIWIPETE, ROOK_ENDING}) {
        const std::string single = answeredUciSession({NO_TABLE, fen(position), "go depth 4"});
        const std::string several =
            answeredUciSession({NO_TABLE, "setoption name MultiPV value 4", fen(position), "go depth 4"});
        std::vector<std::tuple<int, std::string, std::string>> expected, got;
        for (const InfoLine& info : infoLines(single)) expected.emplace_back(info.depth, info.score, info.pv[0]);
        for (const InfoLine& info : infoLines(several))
            if (info.line == 1) got.emplace_back(info.depth, info.score, info.pv[0]);
        EXPECT_EQ(got, expected) << several;
        EXPECT_EQ(bestMoveOf(several), bestMoveOf(single));

        // Each depth shows four different moves, best first.
        const std::vector<InfoLine> lines = infoLines(several);
        ASSERT_EQ(lines.size(), 16u) << several;
        for (std::size_t depth = 0; depth < 4; ++depth) {
            std::set<std::string> moves;
            for (std::size_t k = 0; k < 4; ++k) {
                const InfoLine& info = lines[depth * 4 + k];
                EXPECT_EQ(info.line, static_cast<int>(k + 1));
                moves.insert(info.pv[0]);
            }
            EXPECT_EQ(moves.size(), 4u) << several;
        }
    }
}

// Each line's depth, number, score and move.
std::vector<std::tuple<int, int, std::string, std::string>> linesShown(const std::string& output) {
    std::vector<std::tuple<int, int, std::string, std::string>> shown;
    for (const InfoLine& info : infoLines(output)) shown.emplace_back(info.depth, info.line, info.score, info.pv[0]);
    return shown;
}

// With the table every line shown has its own move's true score, as
// without it: no stored result stands in for a line, nor a result of the
// root with moves left out for the root. Positions where no transposition
// changes a value: a mate, a rook ending and a promotion race.
TEST(UciLines, WithTheTableEveryLineHasItsTrueScore) {
    for (const char* position : {MATE_IN_ONE, ROOK_ENDING, PROMOTION_RACE}) {
        for (const std::vector<std::string>& search :
             std::vector<std::vector<std::string>>{{"setoption name MultiPV value 3", fen(position), "go depth 4"},
                                                   {fen(position), "go depth 4", "go depth 4 searchmoves g2g3 h2h4"}}) {
            std::vector<std::string> withoutTable = {NO_TABLE};
            withoutTable.insert(withoutTable.end(), search.begin(), search.end());
            const std::string expected = answeredUciSession(withoutTable);
            ASSERT_GE(infoLines(expected).size(), 4u) << expected;
            EXPECT_EQ(linesShown(answeredUciSession(search)), linesShown(expected)) << position;
        }
    }
}

// A GUI that asks for several lines analyses: the book, which knows one
// move, is not asked.
TEST(UciLines, SeveralLinesAreSearchedInBookPositionsToo) {
    const std::string out =
        answeredUciSession({"setoption name MultiPV value 3", "position startpos moves e2e4 e7e5", "go depth 3"});
    EXPECT_EQ(out.find("book move"), std::string::npos) << out;
    std::set<int> numbers;
    for (const InfoLine& info : infoLines(out))
        if (info.depth == 3) numbers.insert(info.line);
    EXPECT_EQ(numbers, (std::set<int>{1, 2, 3})) << out;
}

TEST(UciLines, MoreLinesThanLegalMovesShowsEveryMove) {
    // The king has two squares; the bishop is pinned.
    const std::string out = answeredUciSession(
        {"setoption name MultiPV value 64", "position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "go depth 2"});
    const std::vector<InfoLine> lines = infoLines(out);
    ASSERT_FALSE(lines.empty()) << out;
    std::set<std::string> moves;
    for (const InfoLine& info : lines) {
        EXPECT_LE(info.line, 4) << out;
        moves.insert(info.pv[0]);
    }
    EXPECT_EQ(moves, (std::set<std::string>{"e1d1", "e1d2", "e1f1", "e1f2"})) << out;
}

TEST(UciSearchMoves, OnlyTheChosenMovesAreSearchedAndPlayed) {
    for (const std::string lines : {"1", "2"}) {
        const std::string out = answeredUciSession({NO_BOOK, "setoption name MultiPV value " + lines,
                                                    "position startpos", "go depth 3 searchmoves a2a3 h2h3"});
        for (const InfoLine& info : infoLines(out)) EXPECT_TRUE(info.pv[0] == "a2a3" || info.pv[0] == "h2h3") << out;
        EXPECT_TRUE(bestMoveOf(out) == "a2a3" || bestMoveOf(out) == "h2h3") << out;
    }
    // Named twice, named wrongly, not legal here: the rest is the list.
    EXPECT_EQ(withoutTimes(answeredUciSession(
                  {NO_TABLE, NO_BOOK, "position startpos", "go depth 1 searchmoves e2e4 e2e4 zz e7e5 e2e4q"})),
              "info string searchmoves: zz is not a legal move here, and is left out\n"
              "info string searchmoves: e7e5 is not a legal move here, and is left out\n"
              "info string searchmoves: e2e4q is not a legal move here, and is left out\n"
              "info depth 1 seldepth 1 score cp 15 nodes 2 nps _ hashfull 0 time _ pv e2e4\n"
              "bestmove e2e4\n");
    // No legal move named: every move is searched.
    const std::string none = answeredUciSession({NO_BOOK, "position startpos", "go depth 1 searchmoves e7e5"});
    EXPECT_NE(none.find("info string searchmoves names no legal move here: every move is searched\n"),
              std::string::npos)
        << none;
    EXPECT_EQ(bestMoveOf(none), "d2d4") << none;
}

// However a search ends, the last info line before "bestmove" is the line
// of the move played (the last best line, with several): a search cut short
// by its node limit reports the move it found in the iteration it was in,
// as a bound.
TEST(UciChosenMove, TheLastLineBeforeBestmoveStartsWithTheMovePlayed) {
    int bounds = 0;
    for (const std::string lines : {"1", "3"}) {
        for (const char* position : {ITALIAN, KIWIPETE, ROOK_ENDING, QUEENS_EVERYWHERE, ROOK_AND_KNIGHTS}) {
            for (const int nodes : {1000, 2500, 5000, 10000, 20000, 40000, 80000}) {
                const std::string out = answeredUciSession(
                    {"setoption name MultiPV value " + lines, fen(position), "go nodes " + std::to_string(nodes)});
                std::vector<InfoLine> best;
                for (const InfoLine& info : infoLines(out))
                    if (info.line == 1) best.push_back(info);
                ASSERT_FALSE(best.empty()) << out;
                EXPECT_EQ(best.back().pv[0], bestMoveOf(out)) << out;
                const std::string reply = best.back().pv.size() > 1 ? best.back().pv[1] : "";
                EXPECT_EQ(ponderMoveOf(out), reply) << out;
                bounds += out.find(" lowerbound ") != std::string::npos;
            }
        }
    }
    EXPECT_GT(bounds, 0) << "no search was cut short after its best move changed";
}

TEST(UciChosenMove, AMoveWithNothingSearchedToTheEndHasItsLineToo) {
    const std::string out = answeredUciSession({fen(QUEENS_EVERYWHERE), "go nodes 1"});
    const std::vector<InfoLine> lines = infoLines(out);
    ASSERT_EQ(lines.size(), 1u) << out;
    EXPECT_EQ(lines[0].pv, std::vector<std::string>{bestMoveOf(out)}) << out;
}

// With UCI_ShowWDL every score is followed by the chances it stands for,
// after its bound: a mate's are certain, and so are those of a position with
// no move, mated or stalemated. Switched off again, the lines are as they
// were before it was ever on.
TEST(UciWdl, EveryScoreCarriesItsChancesWhileTheOptionIsOn) {
    const std::string on = "setoption name UCI_ShowWDL value true";
    EXPECT_EQ(withoutTimes(
                  answeredUciSession({NO_TABLE, on, "setoption name MultiPV value 2", fen(MATE_IN_ONE), "go depth 2"})),
              "info depth 1 seldepth 1 multipv 1 score mate 1 wdl 1000 0 0 nodes 41 nps _ hashfull 0 time _ pv d1d8\n"
              "info depth 1 seldepth 1 multipv 2 score cp 552 wdl 899 100 1 nodes 41 nps _ hashfull 0 time _ pv f2f4\n"
              "info depth 2 seldepth 4 multipv 1 score mate 1 wdl 1000 0 0 nodes 144 nps _ hashfull 0 time _ pv d1d8\n"
              "info depth 2 seldepth 4 multipv 2 score cp 550 wdl 898 101 1 nodes 144 nps _ hashfull 0 time _ pv f2f4 "
              "h7h5\n"
              "bestmove d1d8\n");
    // Cut short by its nodes, the search plays a move it found at depth 3.
    EXPECT_EQ(
        withoutTimes(answeredUciSession({NO_TABLE, on, fen(ROOK_ENDING), "go nodes 1000"})),
        "info depth 1 seldepth 3 score cp 63 wdl 219 693 88 nodes 19 nps _ hashfull 0 time _ pv b4f4 h4g5\n"
        "info depth 2 seldepth 7 score cp 68 wdl 227 688 85 nodes 245 nps _ hashfull 0 time _ pv b4c4 h5h7 c4f4\n"
        "info depth 3 seldepth 7 score cp 63 lowerbound wdl 219 693 88 nodes 1024 nps _ hashfull 0 time _ pv b4c4 "
        "h5h7 c4f4 h4g5\n"
        "bestmove b4c4 ponder h5h7\n");
    EXPECT_EQ(answeredUciSession({on, "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 3"}),
              "info depth 0 score cp 0 wdl 0 1000 0\nbestmove 0000\n");
    EXPECT_EQ(answeredUciSession({on, "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go depth 3"}),
              "info depth 0 score mate 0 wdl 0 0 1000\nbestmove 0000\n");

    const std::vector<std::string> search = {fen(ITALIAN), "go depth 4"};
    std::vector<std::string> offAgain = {NO_TABLE, NO_BOOK, on, "setoption name UCI_ShowWDL value false"};
    offAgain.insert(offAgain.end(), search.begin(), search.end());
    std::vector<std::string> neverOn = {NO_TABLE, NO_BOOK};
    neverOn.insert(neverOn.end(), search.begin(), search.end());
    EXPECT_EQ(withoutTimes(answeredUciSession(offAgain)), withoutTimes(answeredUciSession(neverOn)));
}

// A live session's text once a line containing `what` has been written, or
// after `most`.
std::string textOnceItHas(LiveSession& live, const std::string& what, std::chrono::milliseconds most) {
    const auto until = std::chrono::steady_clock::now() + most;
    std::string text = live.outputBuffer.text();
    while (text.find(what) == std::string::npos && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = live.outputBuffer.text();
    }
    return text;
}

TEST(UciLive, ALongSearchNamesTheRootMoveItIsOn) {
    LiveSession live;
    live.send(fen(KIWIPETE));
    live.send("go infinite");
    const std::string text = textOnceItHas(live, " currmovenumber ", std::chrono::seconds(20));
    live.send("stop");
    ASSERT_TRUE(live.waitFor("bestmove "));
    const std::size_t at = text.find(" currmove ");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string line = text.substr(text.rfind('\n', at) + 1, text.find('\n', at) - text.rfind('\n', at) - 1);
    std::istringstream words(line);
    std::string info, depthWord, currmove, move, numberWord;
    int depth = 0, number = 0;
    words >> info >> depthWord >> depth >> currmove >> move >> numberWord >> number;
    EXPECT_GT(depth, 1) << line;
    EXPECT_EQ(move.size(), 4u) << line;
    EXPECT_GE(number, 1) << line;
}

TEST(UciLive, StopWhilePonderingAnswersAtOnce) {
    LiveSession live;
    live.send("setoption name Ponder value true");
    live.send(fen(ITALIAN));
    live.send("go ponder wtime 600000 btime 600000");
    ASSERT_TRUE(live.waitFor("info depth 3 "));
    live.send("stop");
    EXPECT_TRUE(live.waitFor("bestmove ", std::chrono::seconds(2)));
}

// Pondered on long enough, the move is played as soon as the opponent has
// played the move expected: the time pondering counts as thinking.
TEST(UciLive, APonderHitAfterTheBudgetIsSpentAnswersAtOnce) {
    LiveSession live;
    live.send(fen(ITALIAN));
    live.send("go ponder wtime 3000 btime 3000");
    ASSERT_TRUE(live.waitFor("info depth 4 "));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    live.send("ponderhit");
    EXPECT_TRUE(live.waitFor("bestmove ", std::chrono::milliseconds(1500)));
}

// The table remembers from one search to the next: a second search of the
// same position counts fewer nodes, unless Clear Hash or ucinewgame emptied
// the table between them, or there is none (Hash 0), or a size was given
// (a new table is an empty one).
TEST(UciOptions, HashKeepsResultsBetweenSearchesUntilEmptied) {
    const auto nodesOfSecondSearch = [](const std::vector<std::string>& between) {
        std::vector<std::string> lines = {fen(KIWIPETE), "go depth 4"};
        lines.insert(lines.end(), between.begin(), between.end());
        lines.insert(lines.end(), {fen(KIWIPETE), "go depth 4"});
        const std::vector<InfoLine> infos = infoLines(answeredUciSession(lines));
        return infos.back().nodes;
    };
    const std::int64_t first = infoLines(answeredUciSession({fen(KIWIPETE), "go depth 4"})).back().nodes;
    EXPECT_LT(nodesOfSecondSearch({}), first / 2);
    for (const std::string emptied : {"setoption name Clear Hash", "ucinewgame", "setoption name Hash value 16"})
        EXPECT_EQ(nodesOfSecondSearch({emptied}), first) << emptied;
    const std::int64_t tableFree = infoLines(answeredUciSession({NO_TABLE, fen(KIWIPETE), "go depth 4"})).back().nodes;
    EXPECT_GT(tableFree, first);
    EXPECT_EQ(nodesOfSecondSearch({NO_TABLE}), tableFree);
}

// After "ponderhit" the search is the one the "go" asked for without
// "ponder": a node count, a depth or a mate ends it where it ends that one,
// with the same lines and move, whether the hit came while it searched or
// after it had ended by itself. The nodes pondered count among the nodes
// allowed.
TEST(UciPonder, APonderHitKeepsTheLimitsOfTheGo) {
    const struct {
        const char* position;
        std::string limits;
    } cases[] = {
        {ITALIAN, "nodes 5000"},
        {KIWIPETE, "wtime 100000 btime 100000 nodes 20000"},
        {ITALIAN, "depth 3"},
        {MATE_IN_ONE, "mate 1"},
    };
    for (const auto& [position, limits] : cases) {
        const std::string plain = withoutTimes(answeredUciSession({fen(position), "go " + limits}));
        const std::string pondered =
            withoutTimes(answeredUciSession({fen(position), "go ponder " + limits, "ponderhit"}));
        EXPECT_EQ(pondered, plain) << limits;
    }
}

// Against the move time or the clock, the hit alone brings the answer: no
// "stop" is needed.
TEST(UciPonder, APonderHitOnTheMoveTimeOrTheClockAnswersUnasked) {
    for (const std::string limits : {"movetime 200", "wtime 2000 btime 2000", "wtime 2000 btime 2000 movestogo 5"}) {
        LiveSession live;
        live.send(fen(ITALIAN));
        live.send("go ponder " + limits);
        ASSERT_TRUE(live.waitFor("info depth 2 ")) << limits;
        live.send("ponderhit");
        EXPECT_TRUE(live.waitFor("bestmove ", std::chrono::seconds(20))) << limits;
    }
}

// A Hash heard while a search runs waits for its end, as every setting does:
// the next search is then the one without a table.
TEST(UciLive, AHashHeardDuringASearchAppliesAfterIt) {
    const std::int64_t tableFree = infoLines(answeredUciSession({NO_TABLE, fen(KIWIPETE), "go depth 4"})).back().nodes;
    LiveSession live;
    live.send(fen(KIWIPETE));
    live.send("go infinite");
    ASSERT_TRUE(live.waitFor("info depth 2 "));
    live.send("setoption name Hash value 0");
    live.send("stop");
    ASSERT_TRUE(live.waitFor("bestmove "));
    live.send(fen(KIWIPETE));  // the piece lists in the order a new position has
    live.send("go depth 4");
    ASSERT_TRUE(live.waitFor("bestmove "));
    live.finish();
    const std::string out = live.outputBuffer.text();
    EXPECT_EQ(infoLines(out).back().nodes, tableFree) << out;
}

}  // namespace
}  // namespace kestrova
