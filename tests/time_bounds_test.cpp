// Every search with a clock ends within its share of the clock, however much
// there is to capture, and still leaves a legal move; a fixed depth set
// together with a clock gives way to the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/notation.h"
#include "book/book.h"
#include "search/search.h"
#include "tests/transcript.h"

namespace kestrova {
namespace {

// Sixteen queens that can all take one another: the first iteration's
// quiescence search alone runs to some thirteen million nodes.
constexpr const char* QUEENS_EVERYWHERE = "k1qQ1qQ1/2Q1QQ1q/3Q4/1Qq5/1q4q1/1q1q3Q/8/5qQK w - - 0 1";
constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// Far below what the first iteration on QUEENS_EVERYWHERE needs.
constexpr std::int64_t FEW_NODES = 1000000;

bool isThinkingLine(const std::string& line) { return !line.empty() && line[0] >= '1' && line[0] <= '9'; }

// Whether `text` is a legal move in the position the FEN describes.
bool isLegalMove(const char* fen, const std::string& text) {
    HistoryTable scores = {};
    auto board = std::make_unique<Board>(scores);
    if (!board->setBoard(fen)) return false;
    board->generateMoves();
    const int index = findMove(*board, text);
    return index >= 0 && board->makeMove(board->moveStack[index]);
}

// The engine's move in a transcript, without the "move " before it.
std::string movePlayed(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.starts_with("move ")) return line.substr(5);
    return "";
}

TEST(TimedSearch, TheFirstIterationGivesUpAtTheClocksShare) {
    Session s({"force", std::string("setboard ") + QUEENS_EVERYWHERE, "time 1", "go"});
    const std::vector<std::string> lines = linesOf(s.run());
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), isThinkingLine))
        << "an iteration given up reports nothing";
    EXPECT_TRUE(isLegalMove(QUEENS_EVERYWHERE, movePlayed(lines))) << movePlayed(lines);
    EXPECT_LT(s.loop.searcher().nodes, FEW_NODES);
}

TEST(TimedSearch, AFixedDepthGivesWayToTheClock) {
    Session s({"level 40 0:02 0", "sd 7", "time 1", "force", std::string("setboard ") + KIWIPETE, "go"});
    const std::vector<std::string> lines = linesOf(s.run());
    const auto finished = std::count_if(lines.begin(), lines.end(), isThinkingLine);
    EXPECT_LT(finished, 7) << "depth 7 of this position takes seconds, the clock has 10 ms";
    for (int i = 0; i < finished; ++i) EXPECT_TRUE(lines[i].starts_with(std::to_string(i + 1) + " ")) << lines[i];
    EXPECT_TRUE(isLegalMove(KIWIPETE, movePlayed(lines))) << movePlayed(lines);
}

// A searcher and board as the command loop owns them, the book off.
struct Engine {
    std::ostringstream out;
    OpeningBook book;
    std::unique_ptr<Search> search = std::make_unique<Search>(out, book);
    std::unique_ptr<Board> board = std::make_unique<Board>(search->historyScores);

    explicit Engine(const char* fen) {
        book.enabled = false;
        EXPECT_TRUE(board->setBoard(fen));
        board->generateMoves();
    }
};

// A clock of 1 ms leaves a share of 0 ms: the search stops at its first look
// at the clock, before any root move of the first iteration is finished, and
// must still name a legal move and leave the board as it was.
TEST(TimedSearch, AStopBeforeAnyRootMoveIsFinishedStillLeavesALegalMove) {
    const auto bothEntries = {+[](Engine& e) { e.search->think(1, 0, 0, 0, 1, *e.board); },
                              +[](Engine& e) { e.search->thinkToDepth(1, 5, 1, *e.board); }};
    for (auto run : bothEntries) {
        Engine engine(QUEENS_EVERYWHERE);
        int placement[64];
        std::copy(std::begin(engine.board->piece), std::end(engine.board->piece), placement);
        run(engine);
        EXPECT_TRUE(engine.search->stopped);
        EXPECT_EQ(engine.out.str(), "") << "no thinking line for an iteration given up";
        ASSERT_TRUE(engine.search->bestMove());
        EXPECT_TRUE(isLegalMove(QUEENS_EVERYWHERE, toText(*engine.search->bestMove())));
        EXPECT_EQ(engine.board->ply, 0);
        EXPECT_EQ(engine.board->hply, 0);
        EXPECT_TRUE(std::equal(std::begin(placement), std::end(placement), engine.board->piece));
        EXPECT_TRUE(engine.board->isConsistent());
    }
}

}  // namespace
}  // namespace kestrova
