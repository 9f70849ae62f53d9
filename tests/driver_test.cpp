// The search driver and the engine's turn: the time budget, iterative
// deepening's stop rules, thinking lines, book moves, "hint", and the engine
// playing its side through the command loop.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/protocol.h"

namespace kestrova {
namespace {

// Everything the loop writes after its banner for a script of lines.
std::string session(const std::vector<std::string>& lines) {
    std::string script;
    for (const std::string& line : lines) script += line + "\n";
    std::istringstream in(script);
    std::ostringstream out;
    CommandLoop(in, out).run();
    const std::string all = out.str();
    const std::size_t bannerEnd = all.find("\n\n", 1);
    return all.substr(bannerEnd + 2);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// depth score centiseconds nodes, then the principal variation.
const std::regex THINKING_LINE(R"((\d+) (-?\d+) (\d+) (\d+)( [a-h][1-8][a-h][1-8][nbrq]?)*)");

int thinkingLines(const std::string& text) {
    int count = 0;
    for (const std::string& line : linesOf(text)) count += std::regex_match(line, THINKING_LINE);
    return count;
}

// Drops the time field, which is the one thing two runs may differ in.
std::string withoutTimes(const std::string& text) {
    return std::regex_replace(text, std::regex(R"(^(\d+ -?\d+) \d+ )", std::regex::multiline), "$1 _ ");
}

TEST(Budget, SharesTheClockAmongTheMovesLeft) {
    EXPECT_EQ(Search::moveBudget(0, 0, 40, 60000), 1463);
    EXPECT_EQ(Search::moveBudget(39, 0, 40, 60000), 30000);
    EXPECT_EQ(Search::moveBudget(0, 3000, 0, 60000), 4900);
    // A period shorter than the moves already counted still gives a sane share.
    EXPECT_EQ(Search::moveBudget(45, 0, 40, 60000), 30000);
    EXPECT_EQ(Search::moveBudget(41, 0, 40, 60000), 30000);
    // Clock values out of the 32-bit range cannot overflow.
    EXPECT_EQ(Search::moveBudget(0, 0, 0, 30LL * 2147483647), 2147483647);
}

constexpr const char* STALEMATE_BY_HAND = "setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

TEST(Think, WithoutAClockOnlyTheFirstIterationRuns) {
    const std::string out = session({"force", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "go"});
    EXPECT_EQ(thinkingLines(out), 1);
    EXPECT_TRUE(out.starts_with("1 ")) << out;
    EXPECT_NE(out.find("move "), std::string::npos);
}

TEST(Think, NeverIteratesBeyondDepth31) {
    // With no legal move every iteration is instant, so only the cap stops it.
    const std::string out = session({"force", STALEMATE_BY_HAND, "time 10000000", "go"});
    EXPECT_EQ(thinkingLines(out), 31);
    EXPECT_EQ(out.find("move "), std::string::npos) << "no move without a legal move";
}

TEST(Think, AMateStopsTheSearchAfterTheSecondIteration) {
    const std::string out = session({"force", "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "time 10000000", "go"});
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_EQ(thinkingLines(out), 2) << out;
    EXPECT_TRUE(lines[0].starts_with("1 9999 "));
    EXPECT_TRUE(lines[1].starts_with("2 9999 "));
    EXPECT_EQ(lines[2], "move d1d8");
    EXPECT_EQ(lines[3], "1-0 {Black mated}");
}

TEST(ThinkToDepth, RunsEveryDepthUpToTheSetOne) {
    const std::string out = session({"force", STALEMATE_BY_HAND, "sd 40", "go"});
    EXPECT_EQ(thinkingLines(out), 40);
    EXPECT_TRUE(linesOf(out).back().starts_with("40 0 ")) << out;
}

TEST(ThinkToDepth, PrintsOneExactThinkingLinePerIteration) {
    const std::string out = session({"force", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "sd 3", "go"});
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_EQ(lines.size(), 4u) << out;
    for (int depth = 1; depth <= 3; ++depth) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[depth - 1], match, THINKING_LINE)) << lines[depth - 1];
        EXPECT_EQ(std::stoi(match[1]), depth);
    }
    EXPECT_TRUE(lines[3].starts_with("move "));
}

TEST(ThinkToDepth, TwoRunsPrintTheSameLinesApartFromTheTime) {
    const std::vector<std::string> script = {
        "force", "setboard r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", "sd 4", "go"};
    const std::string first = session(script);
    EXPECT_EQ(thinkingLines(first), 4);
    EXPECT_EQ(withoutTimes(first), withoutTimes(session(script)));
}

TEST(Turn, PostingOffPrintsOnlyTheMove) {
    const std::string out = session({"force", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "nopost", "sd 2", "go"});
    EXPECT_EQ(thinkingLines(out), 0);
    EXPECT_TRUE(out.starts_with("move ")) << out;
}

TEST(Turn, TheEngineAnswersFromTheBookAtOnce) {
    const std::string out = session({"new", "e2e4"});
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_EQ(lines.size(), 1u) << "a book move prints no thinking line: " << out;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("move (e7e5|c7c5|e7e6|c7c6|d7d6|g7g6|g8f6|d7d5)"))) << out;
}

TEST(Turn, GoMakesTheEnginePlayTheSideToMove) {
    const std::string out = session({"new", "force", "e2e4", "e7e5", "sd 2", "go"});
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_FALSE(lines.empty());
    const std::string& move = lines.back();
    ASSERT_TRUE(move.starts_with("move ")) << out;
    const char rank = move[6];
    EXPECT_TRUE(rank == '1' || rank == '2') << "a white piece moves: " << move;
}

TEST(Turn, HintSuggestsWithoutPlaying) {
    const std::string out = session({"force", "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "nopost", "hint", "hint"});
    EXPECT_EQ(out, "Hint: d1d8\nHint: d1d8\n");
}

TEST(Turn, AMatedEngineStopsPlayingUntilToldAgain) {
    // The engine plays black and is mated by the opponent's move; "go" with
    // no legal move plays nothing either.
    const std::string out =
        session({"force", "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "nopost", "white", "d1d8", "go"});
    EXPECT_EQ(out, "1-0 {Black mated}\n") << out;
}

}  // namespace
}  // namespace kestrova
