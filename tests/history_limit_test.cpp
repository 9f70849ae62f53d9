// A game as long as the history holds: the engine answers every request at
// the limit instead of searching for a move it could not play.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "board/notation.h"
#include "driver/xboard_loop.h"
#include "tests/engine_door.h"

namespace kestrova {
namespace {

// The knights' shuffle, its i-th half-move.
Move shuffleMove(int i) {
    constexpr std::int8_t SHUFFLE[4][2] = {{G1, F3}, {G8, F6}, {F3, G1}, {F6, G8}};
    return Move{SHUFFLE[i % 4][0], SHUFFLE[i % 4][1], 0, 0, 0};
}

// A command loop whose game has reached the history's limit by the knights'
// shuffle, played straight on the board, with the engine playing neither side.
struct FullGame {
    FullGame() {
        loop.handleLine("new");
        loop.handleLine("force");
        Board& b = boardOf(loop);
        for (int i = 0; i < MAX_GAME_PLIES; ++i) EXPECT_TRUE(b.playGameMove(shuffleMove(i))) << i;
        b.generateMoves();
    }

    // Handles a line and lets the engine take its turn, as the loop does.
    std::string send(const std::string& line) {
        const std::size_t before = out.str().size();
        loop.handleLine(line);
        loop.engineTurn();
        return out.str().substr(before);
    }

    std::istringstream in;
    std::ostringstream out;
    XboardLoop loop{in, out};
};

TEST(HistoryLimit, TheEngineToMoveResignsWithoutSearching) {
    FullGame game;
    ASSERT_TRUE(boardOf(game.loop).historyFull());
    EXPECT_EQ(game.send("hint"), "") << "no move to suggest that could be played";
    EXPECT_EQ(game.send("go"), "resign\n");
    EXPECT_EQ(game.send("post"), "") << "the engine has stopped playing";
    EXPECT_EQ(boardOf(game.loop).hply, MAX_GAME_PLIES);
}

TEST(HistoryLimit, TheOpponentsMoveIsRefusedAndTheBoardKept) {
    FullGame game;
    const std::string next = toText(shuffleMove(MAX_GAME_PLIES));
    EXPECT_EQ(game.send(next), "Illegal move: " + next + "\n");
    EXPECT_EQ(boardOf(game.loop).hply, MAX_GAME_PLIES);
    EXPECT_TRUE(boardOf(game.loop).isConsistent());
}

}  // namespace
}  // namespace kestrova
