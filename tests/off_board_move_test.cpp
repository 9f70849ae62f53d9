// Move text naming a square off the board finds no move: it is answered as
// any other text that names none of the generated moves, and the game stays
// where it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/transcript.h"

namespace kestrova {
namespace {

TEST(OffBoardMoveText, IsAnsweredLikeAnyOtherNonMove) {
    // Each text would name a pawn or knight move if its stray file or rank
    // were wrapped or clipped onto the board: i3 as a2, a0 as a1, h9 as h8...
    const std::vector<std::string> texts = {"i3a4", "a2i4", "a0a3", "a2a9", "`2a4", "b1{3", "h9h8", "g1h0",
                                            "a2\x7f" "4", "\xe2" "2e4", "abcd"};
    for (const std::string& text : texts) {
        Session s({"new", "force", text, "e2e4"});
        EXPECT_EQ(s.run(), "Unknown command: " + text + "\n") << text;
        EXPECT_EQ(s.loop.board().hply, 1) << text << ": nothing was played but e2e4";
    }
}

}  // namespace
}  // namespace kestrova
