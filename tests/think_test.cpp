// Thinking and the engine's turn: iterative deepening's stop rules, thinking
// lines, book moves, "hint", and the engine playing its side through the
// command loop.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/notation.h"
#include "driver/xboard_loop.h"
#include "tests/thinking_lines.h"
#include "tests/transcript.h"

namespace kestrova {
namespace {

// Counts only lines that parse in full as thinking lines, so move, hint and result lines in the
// same transcript don't add to it.
int thinkingLineCount(const std::string& text) { return static_cast<int>(thinkingLines(text).size()); }

// Black to move is not in check, yet the queen on f7 covers g8, g7 and h7, so there is no legal
// move and the score is 0 at every depth.
constexpr const char* STALEMATE_BY_HAND = "setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

TEST(Think, WithoutAClockOnlyTheFirstIterationRuns) {
    const std::string out = session({"force", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "go"});
    EXPECT_EQ(thinkingLineCount(out), 1);
    EXPECT_TRUE(out.starts_with("1 ")) << out;
    EXPECT_NE(out.find("move "), std::string::npos);
}

TEST(Think, NeverIteratesBeyondDepth31) {
    // With no legal move every iteration is instant, so only the cap stops it.
    const std::string out = session({"force", STALEMATE_BY_HAND, "time 10000000", "go"});
    // The clock is in centiseconds, so 10000000 is over a day and time can't be what ends the
    // search.
    EXPECT_EQ(thinkingLineCount(out), 31);
    EXPECT_EQ(out.find("move "), std::string::npos) << "no move without a legal move";
}

TEST(Think, AMateStopsTheSearchAfterTheSecondIteration) {
    // The pawns on f7, g7 and h7 shut in their own king, so d1d8 mates at once. The huge clock
    // leaves the mate score as the reason to stop.
    const std::string out = session({"force", "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "time 10000000", "go"});
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_EQ(thinkingLineCount(out), 2) << out;
    EXPECT_TRUE(lines[0].starts_with("1 9999 "));
    EXPECT_TRUE(lines[1].starts_with("2 9999 "));
    EXPECT_EQ(lines[2], "move d1d8");
    EXPECT_EQ(lines[3], "1-0 {Black mated}");
}

TEST(ThinkToDepth, RunsEveryDepthUpToTheSetOne) {
    // 40 lies above the 31 at which a search on the clock ends, so this also shows that a set
    // depth is not held to that cap.
    const std::string out = session({"force", STALEMATE_BY_HAND, "sd 40", "go"});
    EXPECT_EQ(thinkingLineCount(out), 40);
    EXPECT_TRUE(linesOf(out).back().starts_with("40 0 ")) << out;
}

TEST(ThinkToDepth, PrintsOneExactThinkingLinePerIteration) {
    const std::string out = session({"force", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "sd 3", "go"});
    const std::vector<std::string> lines = linesOf(out);
    // Three thinking lines and the move; the assertion also guards the indexes 0 to 3 used below.
    ASSERT_EQ(lines.size(), 4u) << out;
    for (int depth = 1; depth <= 3; ++depth) {
        const std::optional<ThinkingLine> line = thinkingLine(lines[depth - 1]);
        ASSERT_TRUE(line) << lines[depth - 1];
        EXPECT_EQ(line->depth, depth);
    }
    EXPECT_TRUE(lines[3].starts_with("move "));
}

TEST(ThinkToDepth, TwoRunsPrintTheSameLinesApartFromTheTime) {
    const std::vector<std::string> script = {
        "force", "setboard r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", "sd 4", "go"};
    const std::string first = session(script);
    EXPECT_EQ(thinkingLineCount(first), 4);
    // Only the time field is masked, so scores, node counts and principal variations must match
    // between the two sessions.
    EXPECT_EQ(withoutThinkingTimes(first), withoutThinkingTimes(session(script)));
}

TEST(Turn, PostingOffPrintsOnlyTheMove) {
    const std::string out = session({"force", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "nopost", "sd 2", "go"});
    EXPECT_EQ(thinkingLineCount(out), 0);
    EXPECT_TRUE(out.starts_with("move ")) << out;
}

TEST(Turn, TheEngineAnswersFromTheBookAtOnce) {
    // No "go" is needed: after "new" the engine has black and replies as soon as white's move
    // arrives.
    const std::string out = session({"new", "e2e4"});
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_EQ(lines.size(), 1u) << "a book move prints no thinking line: " << out;
    // The book may choose among several replies, so any of these passes.
    const std::set<std::string> replies = {"move e7e5", "move c7c5", "move e7e6", "move c7c6",
                                           "move d7d6", "move g7g6", "move g8f6", "move d7d5"};
    EXPECT_TRUE(replies.contains(lines[0])) << out;
}

TEST(Turn, GoMakesTheEnginePlayTheSideToMove) {
    // "force" lets both moves be entered without a reply, which leaves white to move when "go"
    // comes.
    const std::string out = session({"new", "force", "e2e4", "e7e5", "sd 2", "go"});
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_FALSE(lines.empty());
    const std::string& move = lines.back();
    ASSERT_TRUE(move.starts_with("move ")) << out;
    // "move " takes five characters, so index 6 is the rank of the from square: '1' in "move
    // g1f3". The pawn on e4 is blocked by e5, so every legal white move starts on rank 1 or 2.
    const char rank = move[6];
    EXPECT_TRUE(rank == '1' || rank == '2') << "a white piece moves: " << move;
}

TEST(Turn, HintSuggestsWithoutPlaying) {
    const std::string out = session({"force", "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "nopost", "hint", "hint"});
    // The second hint equals the first only if the board was left alone; had d1d8 been played,
    // black would be mated.
    EXPECT_EQ(out, "Hint: d1d8\nHint: d1d8\n");
}

TEST(Turn, AMatedEngineStopsPlayingUntilToldAgain) {
    // The engine plays black and is mated by the opponent's move; "go" with
    // no legal move plays nothing either.
    const std::string out =
        session({"force", "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "nopost", "white", "d1d8", "go"});
    // Comparing the whole output shows that the result is printed once and that "go" adds nothing
    // after it.
    EXPECT_EQ(out, "1-0 {Black mated}\n") << out;
}

}  // namespace
}  // namespace kestrova
