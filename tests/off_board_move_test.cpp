// Move text naming a square off the board finds no move: it is answered as
// any other text that names none of the generated moves, and the game stays
// where it was.
#include <gtest/gtest.h>

#include <string>

#include "tests/transcript.h"
#include "tests/engine_door.h"

namespace kestrova {
namespace {

// Each would name a pawn or knight move if its stray file or rank were
// wrapped or clipped onto the board: i3 as a2, a0 as a1, h9 as h8, and bytes
// just beside the letters and digits as their neighbours.
constexpr const char* OFF_BOARD[] = {"i3a4", "a2i4", "a0a3", "a2a9",    "`2a4",
                                     "b1{3", "h9h8", "g1h0", "a2\1774", "\3422e4"};

TEST(OffBoardMoveText, IsAnsweredLikeAnyOtherNonMove) {
    const auto reply = [](const std::string& text) {
        Session s({"new", "force", text, "e2e4"});
        const std::string out = s.run();
        EXPECT_EQ(boardOf(s.loop).hply, 1) << text << ": nothing was played but e2e4";
        return out;
    };
    EXPECT_EQ(reply("abcd"), "Unknown command: abcd\n");
    for (const std::string text : OFF_BOARD) EXPECT_EQ(reply(text), "Unknown command: " + text + "\n") << text;
}

}  // namespace
}  // namespace kestrova
