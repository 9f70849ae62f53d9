// xboard's analysis mode: the search it runs, the status it reports while it
// searches, and whole sessions in which the controller sends its commands
// while the engine analyses.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "board/notation.h"
#include "book/book.h"
#include "driver/options.h"
#include "tests/fixture.h"
#include "tests/uci_session.h"
#include "tests/thinking_lines.h"
#include "tests/transcript.h"
#include "tests/engine_door.h"

namespace kestrova {
namespace {

// White mates with the only legal move, Qxa6: the analysis runs every
// iteration to the deepest in a few nodes each.
constexpr std::string_view ONLY_MOVE_MATES = "8/k4N2/r6Q/KR6/3r4/B7/8/8 w - - 0 1";
// Ra8 mates; other moves do not.
constexpr std::string_view MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
constexpr std::string_view BLACK_MATED = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1";
constexpr std::string_view BLACK_STALEMATED = "k7/8/1QK5/8/8/8/8/8 b - - 0 1";
// A pinned knight and a king that may not step into check: legal and
// generated moves differ.
constexpr std::string_view PINS = "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1";

int occurrences(std::string_view text, std::string_view what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// Whether the moves are legal one after the other from the position.
testing::AssertionResult legalLine(std::string_view fen, const std::vector<std::string>& moves) {
    TestBoard board = boardAt(fen);
    for (const std::string& text : moves)
        if (testing::AssertionResult played = playMove(*board, text); !played) return played;
    return testing::AssertionSuccess();
}

constexpr std::string_view START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr std::string_view AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

// The fields of a stat01 line.
struct StatusLine {
    long long centiseconds = -1, nodes = -1;
    int depth = -1, movesLeft = -1, totalMoves = -1;
    std::string move;
};

std::optional<StatusLine> lastStatusLine(std::string_view text) {
    std::optional<StatusLine> found;
    for (const std::string& line : linesOf(std::string(text))) {
        std::istringstream words(line);
        std::string tag;
        StatusLine status;
        if (words >> tag && tag == "stat01:" &&
            words >> status.centiseconds >> status.nodes >> status.depth >> status.movesLeft >> status.totalMoves) {
            words >> status.move;
            found = status;
        }
    }
    return found;
}

// ---- The search's side of analysis ----

struct Analyser : TestEngine {
    explicit Analyser(std::string_view fen) : TestEngine(std::string(fen).c_str()) {}
    Search& search = *TestEngine::search;
};

// The analysis is the fixed-depth search with no end: its thinking lines are
// the same, time apart, and so are the nodes it counts.
TEST(AnalysisSearch, IteratesAsTheFixedDepthSearchDoes) {
    Analyser fixed(PINS), analysed(PINS);
    fixed.search.thinkToDepth(5, 0, *fixed.board);

    struct Stopper {
        Search* search;
        static bool atDepthSix(void* owner) { return static_cast<Stopper*>(owner)->search->iterationDepth > 5; }
    } stopper{&analysed.search};
    const std::atomic<bool> always{true};
    analysed.search.setInputHook(&always, Stopper::atDepthSix, &stopper);
    analysed.search.analyse(*analysed.board);

    EXPECT_TRUE(analysed.search.stopped);
    std::vector<ThinkingLine> expected = thinkingLines(fixed.out.str());
    std::vector<ThinkingLine> got = thinkingLines(analysed.out.str());
    ASSERT_EQ(got.size(), 5u) << analysed.out.str();
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].depth, expected[i].depth);
        EXPECT_EQ(got[i].score, expected[i].score);
        EXPECT_EQ(got[i].nodes, expected[i].nodes);
        EXPECT_EQ(got[i].pv, expected[i].pv);
    }
    // The board is back where it was, and the next search is a plain one.
    EXPECT_TRUE(analysed.board->isConsistent());
    EXPECT_EQ(analysed.board->ply, 0);
    EXPECT_EQ(analysed.board->hply, 0);
}

// Asked from inside the search, the status names a legal root move and
// counts down the root moves of each depth, illegal ones left out.
TEST(AnalysisSearch, StatusCountsTheLegalRootMovesAsTheyAreSearched) {
    Analyser a(PINS);
    struct Recorder {
        Search* search;
        std::vector<SearchStatus> seen;
        static bool record(void* owner) {
            auto* self = static_cast<Recorder*>(owner);
            self->seen.push_back(self->search->status());
            return self->search->iterationDepth > 7;
        }
    } recorder{&a.search, {}};
    const std::atomic<bool> always{true};
    a.search.setInputHook(&always, Recorder::record, &recorder);
    a.search.analyse(*a.board);

    // Ke1 to d1, d2, f1 and f2, and the pinned knight nowhere.
    constexpr int LEGAL = 4;
    ASSERT_GT(recorder.seen.size(), 3u);
    const SearchStatus* previous = nullptr;
    for (const SearchStatus& status : recorder.seen) {
        EXPECT_EQ(status.totalMoves, LEGAL);
        EXPECT_GE(status.movesLeft, 1);
        EXPECT_LE(status.movesLeft, LEGAL);
        if (status.current) {
            EXPECT_TRUE(legalLine(PINS, {toText(*status.current)})) << toText(*status.current);
        }
        if (previous) {
            EXPECT_GE(status.nodes, previous->nodes);
            if (previous->depth == status.depth) {
                EXPECT_LE(status.movesLeft, previous->movesLeft);
            }
        }
        previous = &status;
    }
    // Once ended, the status stands still at the last finished depth.
    const SearchStatus ended = a.search.status();
    EXPECT_EQ(ended.depth, 7);
    EXPECT_EQ(ended.movesLeft, 0);
    EXPECT_FALSE(ended.current.has_value());
}

TEST(AnalysisSearch, APositionWithNoLegalMoveIsNotSearched) {
    Analyser a(BLACK_MATED);
    a.search.analyse(*a.board);
    EXPECT_EQ(a.out.str(), "");
    EXPECT_FALSE(a.search.bestMove().has_value());
    const SearchStatus status = a.search.status();
    EXPECT_EQ(status.nodes, 0);
    EXPECT_EQ(status.depth, 0);
    EXPECT_EQ(status.totalMoves, 0);
}

// ---- Whole sessions ----

// The xboard loop on a thread of its own, fed and watched as the UCI tests
// feed and watch theirs.
struct XboardLiveSession {
    LiveInput inputBuffer;
    WatchedOutput outputBuffer;
    std::istream in{&inputBuffer};
    std::ostream out{&outputBuffer};
    XboardLoop loop{in, out};
    std::thread runner{[this] { loop.run(); }};

    void send(const std::string& line) { inputBuffer.send(line); }
    // Waits for a line that begins so, after the line the last wait matched.
    bool waitFor(const std::string& prefix) { return outputBuffer.waitFor(prefix); }
    std::string text() { return outputBuffer.text(); }
    // Ends the input and waits for the loop to finish.
    void finish() {
        inputBuffer.close();
        if (runner.joinable()) runner.join();
    }
    ~XboardLiveSession() { finish(); }
};

// A thinking line of that depth begins so; no other line does.
std::string thinkingAtDepth(int depth) { return std::to_string(depth) + " "; }

int deepest(std::string_view text) {
    int depth = 0;
    for (const ThinkingLine& line : thinkingLines(text)) depth = std::max(depth, line.depth);
    return depth;
}

void enterAnalysisOf(XboardLiveSession& s, std::string_view fen) {
    s.send("xboard");
    s.send("protover 2");
    s.send("force");
    s.send("setboard " + std::string(fen));
    s.send("analyze");
}

// The feature line, then one thinking line per depth to the deepest, then
// nothing until asked: the status of a finished analysis stands still.
TEST(AnalysisSession, PostsEveryIterationToTheDeepestThenWaits) {
    XboardLiveSession s;
    enterAnalysisOf(s, ONLY_MOVE_MATES);
    ASSERT_TRUE(s.waitFor(thinkingAtDepth(MAX_ANALYSIS_DEPTH))) << s.text();
    s.send(".");
    s.send("hint");
    s.send("quit");
    s.finish();

    const std::vector<std::string> lines = linesOf(s.text());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(BANNER_LINES + 1 + MAX_ANALYSIS_DEPTH + 2)) << s.text();
    EXPECT_EQ(lines[BANNER_LINES] + "\n", FEATURES);
    for (int depth = 1; depth <= MAX_ANALYSIS_DEPTH; ++depth) {
        const auto line = thinkingLine(lines[BANNER_LINES + depth]);
        ASSERT_TRUE(line) << lines[BANNER_LINES + depth];
        EXPECT_EQ(line->depth, depth);
        EXPECT_EQ(line->score, MATE_SCORE - 1);
        EXPECT_EQ(line->pv, std::vector<std::string>{"h6a6"});
    }
    const auto status = lastStatusLine(s.text());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->depth, MAX_ANALYSIS_DEPTH);
    EXPECT_EQ(status->movesLeft, 0);
    EXPECT_EQ(status->totalMoves, 1);
    EXPECT_EQ(status->move, "");
    EXPECT_EQ(lines.back(), "Hint: h6a6");
}

TEST(AnalysisSession, StatusDescribesTheIterationInProgress) {
    XboardLiveSession s;
    enterAnalysisOf(s, START);
    ASSERT_TRUE(s.waitFor(thinkingAtDepth(4))) << s.text();
    s.send(".");
    ASSERT_TRUE(s.waitFor("stat01: ")) << s.text();
    s.send("quit");
    s.finish();

    const auto status = lastStatusLine(s.text());
    ASSERT_TRUE(status) << s.text();
    EXPECT_GE(status->centiseconds, 0);
    EXPECT_GT(status->nodes, 0);
    EXPECT_GE(status->depth, 5) << "depth 4 had finished";
    EXPECT_EQ(status->totalMoves, 20);
    EXPECT_GE(status->movesLeft, 1);
    EXPECT_LE(status->movesLeft, 20);
    if (!status->move.empty()) {
        EXPECT_TRUE(legalLine(START, {status->move})) << status->move;
    }
    EXPECT_EQ(s.text().find("move "), std::string::npos);
}

// On several threads, which the command line gives xboard with a table to
// share, the analysis and its status run as on one; "quit" ends them all.
TEST(AnalysisSession, OnSeveralThreadsTheStatusIsTheMainSearchs) {
    XboardLiveSession s;
    const OptionSetting sharedTable[] = {{findOption("Hash"), 8}, {findOption("Threads"), 4}};
    EXPECT_TRUE(s.loop.presetOptions(sharedTable).empty());
    enterAnalysisOf(s, START);
    ASSERT_TRUE(s.waitFor(thinkingAtDepth(5))) << s.text();
    s.send(".");
    ASSERT_TRUE(s.waitFor("stat01: ")) << s.text();
    s.send("quit");
    s.finish();

    const auto status = lastStatusLine(s.text());
    ASSERT_TRUE(status) << s.text();
    EXPECT_GE(status->depth, 6) << "depth 5 had finished";
    EXPECT_EQ(status->totalMoves, 20);
    EXPECT_GE(status->movesLeft, 1);
    EXPECT_EQ(s.text().find("move "), std::string::npos);
}

// Each command that changes the position stops the search and starts the
// analysis again from depth 1 in the new position; "exit" ends the mode.
TEST(AnalysisSession, MovesTakeBacksAndNewPositionsRestartTheAnalysis) {
    XboardLiveSession s;
    enterAnalysisOf(s, START);
    ASSERT_TRUE(s.waitFor(thinkingAtDepth(3))) << s.text();

    struct Step {
        std::string command;
        std::string_view position;  // where the analysis must go on
    };
    const std::vector<Step> steps = {
        {"e2e4", AFTER_E4},
        {"undo", START},
        {"e2e4", AFTER_E4},
        {"new", START},
        {"setboard " + std::string(MATE_IN_ONE), MATE_IN_ONE},
    };
    for (const Step& step : steps) {
        const std::size_t mark = s.text().size();
        s.send(step.command);
        // Lines of the old position may still come before the command is
        // heard, deeper than 1; the analysis that follows starts again at
        // depth 1 and goes on deepening in the new position.
        ASSERT_TRUE(s.waitFor(thinkingAtDepth(1)) && s.waitFor(thinkingAtDepth(2))) << step.command;
        const std::vector<ThinkingLine> after = thinkingLines(s.text().substr(mark));
        std::size_t restart = 0;
        while (restart < after.size() && after[restart].depth != 1) ++restart;
        ASSERT_LT(restart + 1, after.size()) << step.command;
        for (std::size_t i = restart; i < after.size(); ++i) {
            EXPECT_EQ(after[i].depth, static_cast<int>(i - restart) + 1) << step.command;
            EXPECT_TRUE(legalLine(step.position, after[i].pv)) << step.command << ": depth " << after[i].depth;
        }
    }
    EXPECT_NE(s.text().find("1 9999 "), std::string::npos) << "Ra8 mates";

    const std::size_t beforeExit = s.text().size();
    s.send("exit");
    s.send(".");
    ASSERT_TRUE(s.waitFor("Unknown command: .")) << s.text();
    s.send("quit");
    s.finish();
    const std::string afterExit = s.text().substr(s.text().find("Unknown command: .\n", beforeExit));
    EXPECT_EQ(afterExit, "Unknown command: .\n") << "no thinking after exit";
    EXPECT_EQ(s.text().find("move "), std::string::npos);
    EXPECT_FALSE(s.loop.inAnalysis());
    EXPECT_EQ(s.loop.settings().engineSide, EMPTY);
    EXPECT_EQ(boardOf(s.loop).piece[A1], ROOK);
    EXPECT_EQ(boardOf(s.loop).hply, 0);
}

// Settings, hints, status requests, the handshake and unknown text (a line
// of a hundred thousand characters among it) are answered at once, and the
// analysis goes on deepening where it was.
TEST(AnalysisSession, CommandsThatLeaveThePositionAloneAreAnsweredWithoutARestart) {
    XboardLiveSession s;
    enterAnalysisOf(s, START);
    ASSERT_TRUE(s.waitFor(thinkingAtDepth(3))) << s.text();
    const std::size_t mark = s.text().size();
    const std::string huge(100000, 'z');
    for (const std::string line :
         {"nopost", "otim 100", "time 100", "sd 2", "level 40 5 0", "st 1", "xboard", "protover 2", "bogus", "z9z9",
          "e2e5", "hint", "analyze", "force", huge.c_str(), "."})
        s.send(line);
    ASSERT_TRUE(s.waitFor("stat01: ")) << s.text();
    ASSERT_TRUE(s.waitFor(thinkingAtDepth(deepest(s.text()) + 1))) << "the analysis goes on, posting";
    s.send("quit");
    s.finish();

    const std::string after = s.text().substr(mark);
    EXPECT_NE(after.find(FEATURES), std::string::npos);
    EXPECT_EQ(occurrences(after, "Unknown command: "), 4) << after.substr(0, 2000);
    EXPECT_NE(after.find("Unknown command: " + huge + "\n"), std::string::npos);
    EXPECT_NE(after.find("Unknown command: bogus\n"), std::string::npos);
    EXPECT_NE(after.find("Unknown command: z9z9\n"), std::string::npos);
    EXPECT_NE(after.find("Unknown command: e2e5\n"), std::string::npos);
    const std::size_t hint = after.find("Hint: ");
    ASSERT_NE(hint, std::string::npos);
    EXPECT_TRUE(legalLine(START, {after.substr(hint + 6, 4)}));
    for (const ThinkingLine& line : thinkingLines(after)) EXPECT_GT(line.depth, 3) << "no restart";
    EXPECT_EQ(s.loop.settings().maxDepth, 2);
    EXPECT_FALSE(s.loop.settings().post);
    EXPECT_EQ(s.loop.settings().timeMs, 1000);
    EXPECT_EQ(boardOf(s.loop).hply, 0);
}

// A position with no legal move is said to be over once, in the words the
// game would use, whether it was set up or reached by a move; the engine
// then waits, and its status is that of a search that never began.
TEST(AnalysisSession, MateAndStalemateAreSaidOnceAndTheEngineWaits) {
    XboardLiveSession s;
    enterAnalysisOf(s, BLACK_MATED);
    ASSERT_TRUE(s.waitFor("1-0 {Black mated}")) << s.text();
    s.send(".");
    s.send("hint");
    s.send("setboard " + std::string(BLACK_STALEMATED));
    s.send(".");
    s.send("setboard " + std::string(MATE_IN_ONE));
    ASSERT_TRUE(s.waitFor(thinkingAtDepth(2))) << s.text();
    s.send("a1a8");
    s.send(".");
    s.send("quit");
    s.finish();

    const std::string text = s.text();
    std::string head;
    for (const std::string& line : linesOf(text.substr(text.find(FEATURES) + FEATURES.size()))) {
        if (thinkingLine(line)) break;
        head += line + "\n";
    }
    EXPECT_EQ(head,
              "1-0 {Black mated}\n"
              "stat01: 0 0 0 0 0\n"
              "1/2-1/2 {Stalemate}\n"
              "stat01: 0 0 0 0 0\n");
    EXPECT_EQ(occurrences(text, "1-0 {Black mated}\n"), 2) << text;
    EXPECT_TRUE(text.ends_with("1-0 {Black mated}\nstat01: 0 0 0 0 0\n")) << text;
    EXPECT_EQ(text.find("move "), std::string::npos);
    EXPECT_EQ(boardOf(s.loop).hply, 1);
}

// The end of the input ends the program, as "quit" does, also in the middle
// of an analysis; so does "quit" sent at once.
TEST(AnalysisSession, EndOfInputOrQuitEndsTheAnalysisAndTheProgram) {
    {
        XboardLiveSession s;
        enterAnalysisOf(s, START);
        ASSERT_TRUE(s.waitFor(thinkingAtDepth(2)));
        s.finish();
    }
    EXPECT_EQ(session({"new", "analyze", "quit", "protover 2"}).find("feature"), std::string::npos);
    EXPECT_EQ(session({"new", "analyze"}).find("move "), std::string::npos);
}

// Outside the mode, "exit" and "." mean nothing, as before there was one.
TEST(AnalysisOutsideTheMode, ExitAndStatusRequestsAreUnknownCommands) {
    EXPECT_EQ(session({"new", "exit", ".", "force", "e2e4"}), "Unknown command: exit\nUnknown command: .\n");
}

}  // namespace
}  // namespace kestrova
