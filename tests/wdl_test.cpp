// The win/draw/loss chances shown after a score: certain for mates, mirrored
// for a score and its negation, always per mille that sum to 1000, and led
// by the draw when a bare endgame stands level.
#include <gtest/gtest.h>

#include "search/score.h"
#include "search/wdl.h"
#include "tests/fixture.h"

namespace kestrova {
namespace {

constexpr int FULL_BOARD = 78;

TEST(WinDrawLoss, MaterialCountsPawnsMinorsRooksAndQueens) {
    struct Case {
        const char* fen;
        int material;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", FULL_BOARD},
        {"8/8/4k3/8/8/3K4/8/8 w - - 0 1", 0},
        {"8/8/4k3/8/2n5/3K4/4P3/8 b - - 0 1", 4},
        {"8/2r5/4k3/8/8/3K4/5B2/Q7 w - - 0 1", 17},
        {"8/8/4k3/8/8/3K4/8/qq1Q4 w - - 0 1", 27},
    };
    for (const Case& c : cases) EXPECT_EQ(wdlMaterial(*boardAt(c.fen)), c.material) << c.fen;
}

TEST(WinDrawLoss, MatesAreCertainEitherWay) {
    for (int material : {0, 10, 40, FULL_BOARD}) {
        for (int mate : {MATE_SCORE - 1, MATE_SCORE - 2, MATE_FOUND + 1}) {
            EXPECT_EQ(winDrawLoss(mate, material), (WinDrawLoss{1000, 0, 0})) << mate;
            EXPECT_EQ(winDrawLoss(-mate, material), (WinDrawLoss{0, 0, 1000})) << mate;
        }
    }
}

// Over every material and every score an engine shows: per mille that sum to 1000, the
// mirror image at the negated score, and a win that grows with the score.
TEST(WinDrawLoss, ChancesSumTo1000MirrorAndGrowWithTheScore) {
    for (int material = 0; material <= 100; ++material) {
        WinDrawLoss previous = winDrawLoss(-3000, material);
        for (int score = -3000; score <= 3000; ++score) {
            const WinDrawLoss chances = winDrawLoss(score, material);
            const WinDrawLoss mirrored = winDrawLoss(-score, material);
            ASSERT_EQ(chances.win + chances.draw + chances.loss, 1000) << score << " with " << material;
            ASSERT_TRUE(chances.win >= 0 && chances.draw >= 0 && chances.loss >= 0) << score << " with " << material;
            ASSERT_EQ(chances, (WinDrawLoss{mirrored.loss, mirrored.draw, mirrored.win}))
                << score << " with " << material;
            ASSERT_TRUE(chances.win >= previous.win && chances.loss <= previous.loss) << score << " with " << material;
            previous = chances;
        }
    }
}

TEST(WinDrawLoss, ALevelScoreIsMostlyADrawInABareEndgameAndAnEdgeCountsMoreThere) {
    // A rook each, and bare kings.
    for (const char* fen : {"8/2r5/4k3/8/8/3K4/5R2/8 w - - 0 1", "8/8/4k3/8/8/3K4/8/8 w - - 0 1"}) {
        const WinDrawLoss level = winDrawLoss(0, wdlMaterial(*boardAt(fen)));
        EXPECT_EQ(level.win, level.loss) << fen;
        EXPECT_GT(level.draw, level.win + level.loss) << fen;
    }
    // A pawn up: the fewer the men left, the more likely the draw.
    EXPECT_GT(winDrawLoss(100, 10).draw, winDrawLoss(100, FULL_BOARD).draw);
    // Ten pawns up the game is as good as won, whatever is left.
    for (int material : {10, 40, FULL_BOARD}) EXPECT_GE(winDrawLoss(1000, material).win, 950) << material;
}

}  // namespace
}  // namespace kestrova
