// Generation of all moves and of captures: the order of the list, the flag
// bits, the ordering scores and the mobility counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "tests/fixture.h"

namespace kestrova {
namespace {

std::string squareName(int sq) { return {static_cast<char>('a' + fileOf(sq)), static_cast<char>('8' - rowOf(sq))}; }

// A move as "from-to[promotion]/bits/score", for instance "g7h8q/49/100900".
std::string describe(const Move& move) {
    std::string text = squareName(move.from) + squareName(move.to);
    if (move.bits & PROMOTION) text += "pnbrqk"[move.promote];
    return text + "/" + std::to_string(move.bits) + "/" + std::to_string(move.score);
}

std::vector<std::string> listedMoves(const Board& board) {
    std::vector<std::string> moves;
    for (int i = board.firstMoveOfPly(); i < board.endOfPly(); ++i) moves.push_back(describe(board.moveStack[i]));
    return moves;
}

// Each test gets a board with its own history table, so that scores set by
// one test do not leak into the next.
class Generation : public testing::Test {
protected:
    void setUp(std::string_view text) {
        board->newGame();
        ASSERT_TRUE(board->setBoard(text)) << text;
    }

    TestBoard board;
    HistoryTable& history = board.historyScores();
};

enum class Generator { AllMoves, Captures };

struct GenerationCase {
    const char* name;
    std::string_view text;
    Generator generator;
    std::vector<std::string> moves;
    int whiteMobility;
    int blackMobility;
};

class GeneratedList : public Generation, public testing::WithParamInterface<GenerationCase> {};

TEST_P(GeneratedList, InOrderWithBitsAndScores) {
    const GenerationCase& c = GetParam();
    setUp(c.text);
    board->mobility[WHITE] = board->mobility[BLACK] = 99;  // stale counts must not survive
    if (c.generator == Generator::AllMoves) board->generateMoves();
    else board->generateCaptures();
    EXPECT_EQ(board->firstMoveOfPly(), 0);
    EXPECT_EQ(listedMoves(*board), c.moves);
    EXPECT_EQ(board->mobility[WHITE], c.whiteMobility);
    EXPECT_EQ(board->mobility[BLACK], c.blackMobility);
}

const GenerationCase GENERATION_CASES[] = {
    // Pawns from a2 to h2, single step before double step, then the knights
    // in step order, then castling from the rights alone.
    {"StartPosition",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     Generator::AllMoves,
     {"a2a3/16/0", "a2a4/24/0", "b2b3/16/0", "b2b4/24/0", "c2c3/16/0", "c2c4/24/0", "d2d3/16/0", "d2d4/24/0",
      "e2e3/16/0", "e2e4/24/0", "f2f3/16/0", "f2f4/24/0", "g2g3/16/0", "g2g4/24/0", "h2h3/16/0", "h2h4/24/0",
      "b1a3/0/0",  "b1c3/0/0",  "g1f3/0/0",  "g1h3/0/0",  "e1g1/2/0",  "e1c1/2/0"},
     0,
     0},
    {"StartPositionCaptures",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     Generator::Captures,
     {},
     0,
     0},
    // No black pawn stands beside e4, so e3 gives no capture.
    {"AfterE4",
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
     Generator::AllMoves,
     {"a7a6/16/0", "a7a5/24/0", "b7b6/16/0", "b7b5/24/0", "c7c6/16/0", "c7c5/24/0", "d7d6/16/0", "d7d5/24/0",
      "e7e6/16/0", "e7e5/24/0", "f7f6/16/0", "f7f5/24/0", "g7g6/16/0", "g7g5/24/0", "h7h6/16/0", "h7h5/24/0",
      "b8c6/0/0",  "b8a6/0/0",  "g8h6/0/0",  "g8f6/0/0",  "e8g8/2/0",  "e8c8/2/0"},
     0,
     0},
    {"PromotionsCaptureBeforeAdvance",
     "4k2r/6P1/8/8/8/8/8/4K3 w - - 0 1",
     Generator::AllMoves,
     {"g7h8n/49/100300", "g7h8b/49/100300", "g7h8r/49/100500", "g7h8q/49/100900", "g7g8n/48/100300", "g7g8b/48/100300",
      "g7g8r/48/100500", "g7g8q/48/100900", "e1f1/0/0", "e1d1/0/0", "e1e2/0/0", "e1d2/0/0", "e1f2/0/0"},
     0,
     0},
    {"OnlyQueenPromotionsAmongCaptures",
     "4k2r/6P1/8/8/8/8/8/4K3 w - - 0 1",
     Generator::Captures,
     {"g7h8q/49/100900", "g7g8q/48/100900"},
     0,
     0},
    {"QueenPromotionTakingTowardAFile",
     "n3k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
     Generator::Captures,
     {"b7a8q/49/100900", "b7b8q/48/100900"},
     0,
     0},
    {"BlackPromotions",
     "4k3/8/8/8/8/8/3p4/2N3K1 b - - 0 1",
     Generator::AllMoves,
     {"d2c1n/49/100300", "d2c1b/49/100300", "d2c1r/49/100500", "d2c1q/49/100900", "d2d1n/48/100300", "d2d1b/48/100300",
      "d2d1r/48/100500", "d2d1q/48/100900", "e8f8/0/0", "e8d8/0/0", "e8e7/0/0", "e8f7/0/0", "e8d7/0/0"},
     0,
     0},
    {"BlackQueenPromotions",
     "4k3/8/8/8/8/8/3p4/2N3K1 b - - 0 1",
     Generator::Captures,
     {"d2c1q/49/100900", "d2d1q/48/100900"},
     0,
     0},
    {"BlackPawnCapturesTowardAFileFirst",
     "4k3/8/8/4p3/3N1N2/8/8/4K3 b - - 0 1",
     Generator::AllMoves,
     {"e5d4/17/102900", "e5f4/17/102900", "e5e4/16/0", "e8f8/0/0", "e8d8/0/0", "e8e7/0/0", "e8f7/0/0", "e8d7/0/0"},
     0,
     0},
    // Pawn takes queen, knight takes queen, king takes pawn.
    {"CaptureScores",
     "4k3/8/8/3q4/4P3/2N5/3p4/4K3 w - - 0 1",
     Generator::Captures,
     {"e4d5/17/108900", "c3d5/1/108700", "e1d2/1/101000"},
     0,
     0},
    {"CaptureScoresAmongQuietMoves",
     "4k3/8/8/3q4/4P3/2N5/3p4/4K3 w - - 0 1",
     Generator::AllMoves,
     {"e4d5/17/108900", "e4e5/16/0", "c3e2/0/0", "c3d1/0/0", "c3a4/0/0", "c3b5/0/0", "c3d5/1/108700", "c3a2/0/0",
      "c3b1/0/0", "e1f1/0/0", "e1d1/0/0", "e1e2/0/0", "e1d2/1/101000", "e1f2/0/0"},
     0,
     0},
    {"RookTakesAtTheEndOfItsFile", "n3k3/8/8/8/8/8/8/R3K3 w - - 0 1", Generator::Captures, {"a1a8/1/102500"}, 0, 0},
    {"RookTakesOnlyTheFirstPieceOnItsFile",
     "n3k3/8/8/p7/8/8/8/R3K3 w - - 0 1",
     Generator::Captures,
     {"a1a5/1/100500"},
     0,
     0},
    // A knight and a king take in the order of their steps, not of the
    // squares: equal scores are tried in list order.
    {"KnightTakesInStepOrder",
     "2r1r2k/1p3p2/3N4/8/8/8/8/4K3 w - - 0 1",
     Generator::Captures,
     {"d6b7/1/100700", "d6c8/1/104700", "d6f7/1/100700", "d6e8/1/104700"},
     0,
     0},
    {"KingTakesInStepOrder",
     "k7/8/8/8/8/4b3/3nKn2/8 w - - 0 1",
     Generator::Captures,
     {"e2f2/1/103000", "e2d2/1/103000", "e2e3/1/103000"},
     0,
     0},
    // Only bishop and queen moves count as mobility, and only in the full
    // generation.
    {"BoxedRookAddsNothing",
     "4k3/8/8/8/8/8/P7/RN2K3 w - - 0 1",
     Generator::AllMoves,
     {"a2a3/16/0", "a2a4/24/0", "b1a3/0/0", "b1d2/0/0", "b1c3/0/0", "e1f1/0/0", "e1d1/0/0", "e1e2/0/0", "e1d2/0/0",
      "e1f2/0/0"},
     0,
     0},
    {"BishopMobility",
     "4k3/8/8/8/8/8/1P6/2B1K3 w - - 0 1",
     Generator::AllMoves,
     {"b2b3/16/0", "b2b4/24/0", "c1d2/0/0", "c1e3/0/0", "c1f4/0/0", "c1g5/0/0", "c1h6/0/0", "e1f1/0/0", "e1d1/0/0",
      "e1e2/0/0", "e1d2/0/0", "e1f2/0/0"},
     5,
     0},
    // The queen walks its straight rays before its diagonals.
    {"BlackQueenMobility",
     "3qk3/8/8/8/8/8/8/4K3 b - - 0 1",
     Generator::AllMoves,
     {"e8f8/0/0", "e8e7/0/0", "e8f7/0/0", "e8d7/0/0", "d8d7/0/0", "d8d6/0/0", "d8d5/0/0",
      "d8d4/0/0", "d8d3/0/0", "d8d2/0/0", "d8d1/0/0", "d8c8/0/0", "d8b8/0/0", "d8a8/0/0",
      "d8e7/0/0", "d8f6/0/0", "d8g5/0/0", "d8h4/0/0", "d8c7/0/0", "d8b6/0/0", "d8a5/0/0"},
     0,
     17},
    {"NoMobilityFromCaptures", "4k3/8/8/8/8/4p3/8/2B1K3 w - - 0 1", Generator::Captures, {"c1e3/1/100700"}, 0, 0},
    // En passant comes last, the pawn on the a-file side first; an edge file
    // has only one neighbour.
    {"WhiteEnPassantFromBothSides",
     "4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 1",
     Generator::AllMoves,
     {"d5d6/16/0", "f5f6/16/0", "e1f1/0/0", "e1d1/0/0", "e1e2/0/0", "e1d2/0/0", "e1f2/0/0", "d5e6/21/0", "f5e6/21/0"},
     0,
     0},
    {"BlackEnPassantFromBothSides",
     "4k3/8/8/8/3pPp2/8/8/4K3 b - e3 0 1",
     Generator::AllMoves,
     {"d4d3/16/0", "f4f3/16/0", "e8f8/0/0", "e8d8/0/0", "e8e7/0/0", "e8f7/0/0", "e8d7/0/0", "d4e3/21/0", "f4e3/21/0"},
     0,
     0},
    {"BlackEnPassantAmongCaptures",
     "4k3/8/8/8/3pPp2/8/8/4K3 b - e3 0 1",
     Generator::Captures,
     {"d4e3/21/0", "f4e3/21/0"},
     0,
     0},
    {"EnPassantOnTheAFile",
     "4k3/8/7P/pP6/8/8/8/4K3 w - a6 0 1",
     Generator::AllMoves,
     {"h6h7/16/0", "b5b6/16/0", "e1f1/0/0", "e1d1/0/0", "e1e2/0/0", "e1d2/0/0", "e1f2/0/0", "b5a6/21/0"},
     0,
     0},
    {"EnPassantOnTheHFile",
     "4k3/8/8/6Pp/P7/8/8/4K3 w - h6 0 1",
     Generator::AllMoves,
     {"g5g6/16/0", "a4a5/16/0", "e1f1/0/0", "e1d1/0/0", "e1e2/0/0", "e1d2/0/0", "e1f2/0/0", "g5h6/21/0"},
     0,
     0},
    {"BlackEnPassantOnTheAFile",
     "4k3/8/8/7p/Pp6/8/8/4K3 b - a3 0 1",
     Generator::AllMoves,
     {"h5h4/16/0", "b4b3/16/0", "e8f8/0/0", "e8d8/0/0", "e8e7/0/0", "e8f7/0/0", "e8d7/0/0", "b4a3/21/0"},
     0,
     0},
    {"BlackEnPassantOnTheHFile",
     "4k3/8/8/8/6pP/p7/8/4K3 b - h3 0 1",
     Generator::AllMoves,
     {"g4g3/16/0", "a3a2/16/0", "e8f8/0/0", "e8d8/0/0", "e8e7/0/0", "e8f7/0/0", "e8d7/0/0", "g4h3/21/0"},
     0,
     0},
};

INSTANTIATE_TEST_SUITE_P(Positions, GeneratedList, testing::ValuesIn(GENERATION_CASES), rowName<GenerationCase>);

// Quiet moves, castling and en passant take their score from the history
// table as it stands when they are generated; captures ignore it.
TEST_F(Generation, NonCapturesAreScoredFromTheHistoryTable) {
    setUp("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2");
    history[D2][D4] = 700;
    history[G1][F3] = 60;
    history[E1][G1] = 50;
    history[E5][D6] = 30;
    board->generateMoves();
    const std::vector<std::string> moves = listedMoves(*board);
    ASSERT_GE(moves.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(moves.end() - 3, moves.end()),
              (std::vector<std::string>{"e1g1/2/50", "e1c1/2/0", "e5d6/21/30"}));
    EXPECT_NE(std::find(moves.begin(), moves.end(), "d2d4/24/700"), moves.end());
    EXPECT_NE(std::find(moves.begin(), moves.end(), "g1f3/0/60"), moves.end());

    board->generateCaptures();
    EXPECT_EQ(listedMoves(*board), std::vector<std::string>{"e5d6/21/30"});

    history[E4][D5] = 5000;
    ASSERT_TRUE(board->setBoard("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1"));
    board->generateCaptures();
    EXPECT_EQ(listedMoves(*board), std::vector<std::string>{"e4d5/17/108900"});

    // A later change of the table does not reach moves already generated.
    history[E4][D5] = 0;
    EXPECT_EQ(listedMoves(*board), std::vector<std::string>{"e4d5/17/108900"});
}

// The capture list is the full list's captures, en-passant captures and queen
// promotions, in the same order with the same scores, in every position of a
// few plies from positions rich in captures, promotions and checks.
bool inCaptureList(const Move& move) {
    return (move.bits & PROMOTION) ? move.promote == QUEEN : (move.bits & CAPTURE) != 0;
}

void expectCapturesAsInFullList(Board& board, int depth) {
    board.generateMoves();
    std::vector<std::string> expected;
    for (int i = board.firstMoveOfPly(); i < board.endOfPly(); ++i)
        if (inCaptureList(board.moveStack[i])) expected.push_back(describe(board.moveStack[i]));
    board.generateCaptures();
    ASSERT_EQ(listedMoves(board), expected) << "at ply " << board.ply;
    if (depth == 0) return;
    board.generateMoves();
    for (int i = board.firstMoveOfPly(); i < board.endOfPly(); ++i) {
        if (!board.makeMove(board.moveStack[i])) continue;
        expectCapturesAsInFullList(board, depth - 1);
        board.unmakeMove();
        if (testing::Test::HasFatalFailure()) return;
    }
}

TEST_F(Generation, CapturesAreTheFullListsCapturesInItsOrder) {
    for (std::string_view text :
         {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
          "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}) {
        setUp(text);
        expectCapturesAsInFullList(*board, 2);
        if (HasFatalFailure()) return;
    }
}

// Each ply's list lies above the one before it: generating deeper leaves the
// lists of the plies above alone, and generating again at a ply gives the
// same list in the same place.
TEST_F(Generation, PlyListsStackAndRegenerateAlike) {
    setUp("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    board->generateMoves();
    const std::vector<std::string> rootMoves = listedMoves(*board);
    ASSERT_EQ(rootMoves.size(), 48u);
    const int rootEnd = board->endOfPly();

    for (int i = 0; i < rootEnd; ++i) {
        if (!board->makeMove(board->moveStack[i])) continue;
        board->generateMoves();
        EXPECT_EQ(board->firstMoveOfPly(), rootEnd);
        board->unmakeMove();
    }
    EXPECT_EQ(listedMoves(*board), rootMoves);

    board->generateCaptures();
    board->generateMoves();
    EXPECT_EQ(board->endOfPly(), rootEnd);
    EXPECT_EQ(listedMoves(*board), rootMoves);
}

// The position with the most legal moves known generated at every ply of the
// deepest line: each list is complete and the stack holds them all.
TEST_F(Generation, MoveStackHoldsAFullListAtEveryPly) {
    setUp("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    for (int ply = 0; ply < LEAF_PLY; ++ply) {
        board->ply = ply;
        board->generateMoves();
        const int listed = board->endOfPly() - board->firstMoveOfPly();
        EXPECT_GE(listed, 218) << ply;
        EXPECT_LE(listed, MAX_POSITION_MOVES) << ply;
    }
    EXPECT_LE(board->endOfPly(), MOVE_STACK_SIZE);
    board->ply = 0;
}

}  // namespace
}  // namespace kestrova
