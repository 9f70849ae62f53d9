// The static evaluation: its constant tables, the king-shelter scores, whole
// positions scored term by term, and colour symmetry over positions from a
// walk of the move tree.
#include <gtest/gtest.h>

#include <functional>

#include "board/board.h"
#include "eval/evaluate.h"
#include "tests/fixture.h"

namespace kestrova {
namespace {

// A few cells of every table, read off the board diagrams.
TEST(EvaluationTables, CellsMatchTheDiagrams) {
    struct Cell {
        const SquareTable& table;
        const char* name;
        int square;
        int value;
    };
    const Cell cells[] = {
        {KNIGHT_PST, "KNIGHT_PST", A8, -15},
        {KNIGHT_PST, "KNIGHT_PST", D5, 10},
        {KNIGHT_PST, "KNIGHT_PST", B2, 0},
        {BISHOP_PST, "BISHOP_PST", B7, 2},
        {BISHOP_PST, "BISHOP_PST", D5, 0},
        {BISHOP_PST, "BISHOP_PST", C5, 3},
        {PAWN_PST_WHITE, "PAWN_PST_WHITE", E2, 0},
        {PAWN_PST_WHITE, "PAWN_PST_WHITE", E3, 10},
        {PAWN_PST_WHITE, "PAWN_PST_WHITE", E4, 15},
        {PAWN_PST_WHITE, "PAWN_PST_WHITE", E7, 22},
        {PAWN_PST_BLACK, "PAWN_PST_BLACK", E7, 0},
        {PAWN_PST_BLACK, "PAWN_PST_BLACK", E5, 15},
        {PAWN_PST_BLACK, "PAWN_PST_BLACK", B2, 6},
        {PAWN_PST_WHITE_ENDGAME, "PAWN_PST_WHITE_ENDGAME", A7, 16},
        {PAWN_PST_WHITE_ENDGAME, "PAWN_PST_WHITE_ENDGAME", A2, 0},
        {PAWN_PST_WHITE_ENDGAME, "PAWN_PST_WHITE_ENDGAME", H5, 4},
        {PAWN_PST_BLACK_ENDGAME, "PAWN_PST_BLACK_ENDGAME", A2, 16},
        {PAWN_PST_BLACK_ENDGAME, "PAWN_PST_BLACK_ENDGAME", C6, 1},
        {KING_PST_WHITE, "KING_PST_WHITE", G1, 40},
        {KING_PST_WHITE, "KING_PST_WHITE", E1, 0},
        {KING_PST_WHITE, "KING_PST_WHITE", F1, -20},
        {KING_PST_WHITE, "KING_PST_WHITE", D1, -20},
        {KING_PST_WHITE, "KING_PST_WHITE", E2, -20},
        {KING_PST_WHITE, "KING_PST_WHITE", E4, -40},
        {KING_PST_BLACK, "KING_PST_BLACK", G8, 40},
        {KING_PST_BLACK, "KING_PST_BLACK", D8, -20},
        {KING_PST_BLACK, "KING_PST_BLACK", A7, -20},
        {KING_PST_ENDGAME, "KING_PST_ENDGAME", D5, 15},
        {KING_PST_ENDGAME, "KING_PST_ENDGAME", A8, -5},
        {KING_PST_ENDGAME, "KING_PST_ENDGAME", B7, 5},
    };
    for (const Cell& cell : cells)
        EXPECT_EQ(cell.table[cell.square], cell.value) << cell.name << "[" << cell.square << "]";
}

// Each black table is its white twin turned top to bottom; the tables both
// colours share must be their own twins.
TEST(EvaluationTables, BlackTablesMirrorWhite) {
    struct Twins {
        const SquareTable& white;
        const SquareTable& black;
        const char* name;
    };
    const Twins twins[] = {
        {KNIGHT_PST, KNIGHT_PST, "KNIGHT_PST"},
        {BISHOP_PST, BISHOP_PST, "BISHOP_PST"},
        {KING_PST_ENDGAME, KING_PST_ENDGAME, "KING_PST_ENDGAME"},
        {PAWN_PST_WHITE, PAWN_PST_BLACK, "PAWN_PST_BLACK"},
        {PAWN_PST_WHITE_ENDGAME, PAWN_PST_BLACK_ENDGAME, "PAWN_PST_BLACK_ENDGAME"},
        {KING_PST_WHITE, KING_PST_BLACK, "KING_PST_BLACK"},
    };
    for (const Twins& pair : twins)
        for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(pair.black[sq], pair.white[sq ^ 56]) << pair.name << "[" << sq << "]";
}

class EvaluateTest : public ::testing::Test {
protected:
    TestBoard board;
};

// One file of shelter from the rows (0 = rank 8) of the least advanced white
// and black pawn on it; 0 for white and 7 for black mean no pawn.
TEST_F(EvaluateTest, KingShelterOfOneFile) {
    struct Case {
        int kingColour;
        int whiteRow;
        int blackRow;
        int expected;
    };
    const Case cases[] = {
        {WHITE, 6, 1, 0},    // unmoved pawns on both sides
        {WHITE, 6, 7, -15},  // no black pawn: the file is open for attack
        {WHITE, 0, 7, -40},  // no pawn at all
        {WHITE, 5, 4, -15},  // pawn advanced one step, black pawn on the fourth rank
        {WHITE, 5, 5, -20},  // black pawn on the third rank
        {WHITE, 4, 1, -20},  // pawn advanced two steps
        {WHITE, 0, 1, -25},  // no own pawn, the black pawn at home
        {BLACK, 6, 1, 0},    // unmoved pawns on both sides
        {BLACK, 3, 1, -5},   // white pawn on the fifth rank
        {BLACK, 2, 2, -20},  // own pawn one step, white pawn on the sixth rank
        {BLACK, 0, 7, -40},  // no pawn at all
        {BLACK, 6, 7, -25},  // no own pawn, the white pawn at home
        {BLACK, 0, 3, -35},  // pawn two steps, no white pawn
    };
    const int file = 7;  // the g-file
    RearPawnRows rows{};
    for (const Case& c : cases) {
        rows.white[file] = c.whiteRow;
        rows.black[file] = c.blackRow;
        const int shelter = c.kingColour == WHITE ? kingShelterWhite(file, rows) : kingShelterBlack(file, rows);
        EXPECT_EQ(shelter, c.expected) << (c.kingColour == WHITE ? "white" : "black") << " king, rows " << c.whiteRow
                                       << "/" << c.blackRow;
    }
}

// Whole positions. Every expected score is from white's point of view and is
// checked with each side to move: the side to move only changes the sign.
struct ScoredPosition {
    const char* what;
    const char* fen;
    int expected;
    int whiteMobility = 0;
    int blackMobility = 0;
    int blackMenBaseline = -1;  // -1: the count left by the setup
};

// Figures per colour: material, square values and every term that applies.
const ScoredPosition SCORED_POSITIONS[] = {
    // Each side 3945: pawns 800, uncastled -35, rooks 1000 (knights block
    // them), bishops 580, knights 580, queen 1000, bishop pair 20.
    {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
    {"start, mobility counted", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", -3, 5, 8},
    // One right left: no penalty for white.
    {"start, white keeps one right", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1", 35},
    // No rights left counts as castled: +50 instead of -35.
    {"start, white castled", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w kq - 0 1", 85},
    // The e-pawn gains 15 on e4: black to move sees -15.
    {"after 1.e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 15},
    // Endgame: pawn 100, isolated on a file without black pawns -30,
    // passed on its second rank +30.
    {"king and pawn against king", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 100},
    // White 1200 is endgame for both, white mobility ignored. White: knights
    // and bishops 4 x 290, pair 20 = 1180. Black: lead 50, rooks 2 x 500, queen.
    {"white material 1200: endgame", "r2qk2r/8/8/8/8/8/8/1NB1KBN1 w - - 0 1", -870, 7},
    // White 1300 is middle game even against a bare king. White: lead 50,
    // knight 290, queen 1000, mobility 10, no castling term (black has no
    // pieces). Black: castled 50.
    {"white material 1300: middle game", "4k3/8/8/8/8/8/8/1N1QK3 w - - 0 1", 1300, 10},
    // King g1 (40) behind f2 g2 h2 against f7 g7 h7: shelter 0. White: lead
    // 50, pawns 300, knight 290, queen 1000. Black: pawns 300, castled 50.
    {"shelter complete", "4k3/5ppp/8/8/8/8/5PPP/1N1Q2K1 w - - 0 1", 1330},
    {"shelter, h-pawn on h3: -10", "4k3/5ppp/8/8/8/7P/5PP1/1N1Q2K1 w - - 0 1", 1320},
    // No g-pawn: the g-file shelters -25; f2 and h2 isolated, -20 each.
    {"shelter, no g-pawn: -25", "4k3/5ppp/8/8/8/8/5P1P/1N1Q2K1 w - - 0 1", 1165},
    // No f-pawn: the halved third file gives -25 >> 1 = -13.
    {"shelter, no f-pawn: -13", "4k3/5ppp/8/8/8/8/6PP/1N1Q2K1 w - - 0 1", 1217},
    // King c1 (40): a-file -15 (no black pawn), b-file -25 (b3, no black
    // pawn), c-file -25 halved to -13. a2 passed +30, b3 +1 on its square.
    // Black: c7 isolated on a file without white pawns -30, castled 50.
    {"queen-side shelter", "4k3/2p5/8/8/8/1P6/P7/2KQ2N1 w - - 0 1", 1438},
    // Black king g8 (40): h-file h6 against h5 gives -10 - 5. White castled
    // 50 (black has 1300), h5 +2 on its square.
    {"black king's shelter", "1n1q2k1/5pp1/7p/7P/8/8/5PP1/1N1QK3 w - - 0 1", -23},
    // d3 is backward: c4 and e4 ahead of it, e5 guarding d4. d6 is backward
    // for black the same way (e4 guards d5). Both -15, the files not open.
    {"backward pawns, -15", "4k3/8/3p4/4p3/2P1P3/3P4/8/4K3 w - - 0 1", 102},
    // Without d6 the d-file has no black pawn: d3 -25; c4 is now passed
    // (+90), e5 isolated (-20).
    {"backward pawn on an open file, -25", "4k3/8/8/4p3/2P1P3/3P4/8/4K3 w - - 0 1", 288},
    // An isolated pawn is not charged as backward as well: d3 isolated -30
    // only, though e5 guards d4. Black: f7 passed +30.
    {"isolated, not backward", "4k3/5p2/8/4p3/8/3P4/8/4K3 w - - 0 1", -161},
    // e3 doubled (-10), e2 not; both isolated (-30) and passed (+60, +30).
    {"doubled pawns", "4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", 221},
    // Middle game: a7 scores 100 + 4 + 180, isolated -30.
    {"passed pawn on a7, middle game", "4k3/P7/8/8/8/8/8/1N1QK3 w - - 0 1", 1544},
    // Endgame: 100 + 16 + 180 - 30.
    {"passed pawn on a7, endgame", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", 266},
    // A pawn level with another on the next file does not stop it: both are
    // passed (e5 +120, d5 +90), both isolated.
    {"passed pawns side by side", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 32},
    // Rook b7: 500, half-open file 10, seventh rank 30. Black b6: isolated
    // -30, passed +60.
    {"white rook on the seventh", "4k3/1R6/1p6/8/8/8/8/3QK3 w - - 0 1", 1409},
    // Rook b2: 500, open file 25, second rank 30.
    {"black rook on the second", "4k3/8/8/8/8/8/1r6/3QK1N1 w - - 0 1", 735},
    // Rooks d1 and d4, open file 25 each, connected 15; kings -40 on both
    // sides.
    {"connected rooks", "8/8/4k3/8/3R4/7K/8/1N1R4 w - - 0 1", 1355},
    {"rooks blocked by a knight", "8/8/4k3/8/3R4/7K/3N4/1N1R4 w - - 0 1", 1640},
    {"a queen between rooks does not block", "8/8/4k3/8/3R4/7K/3q4/1N1R4 w - - 0 1", 355},
    // Black had two men at the baseline and now one: white, ahead with
    // 1300 of pieces, takes the trade bonus.
    {"trade bonus", "8/8/4k3/8/3R4/7K/3q4/1N1R4 w - - 0 1", 385, 0, 0, 2},
    {"no trade bonus at 600 of pieces", "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 630, 0, 0, 1},
    {"trade bonus above 600 of pieces", "4k3/8/8/8/8/8/8/1NB1K1N1 w - - 0 1", 950, 0, 0, 1},
    // The only rook h1 shut in by the king on g1: -20.
    {"trapped rook, king side", "4k3/5ppp/8/8/8/8/5PPP/1N1Q2KR w - - 0 1", 1810},
    {"king e1 does not trap its rook", "4k3/8/8/8/8/8/8/1N1QK2R w - - 0 1", 1815},
    {"trapped rook, queen side", "4k3/2p5/8/8/8/1P6/P7/R1KQ2N1 w - - 0 1", 1918},
    {"king d1 does not trap its rook", "4k3/2p5/8/8/8/1P6/P7/R2K2NQ w - - 0 1", 1931},
    // With a second rook (h1, open file +25) neither is trapped.
    {"two rooks are never trapped", "4k3/2p5/8/8/8/1P6/P7/R1KQ2NR w - - 0 1", 2463},
    // Black's rook h8 shut in by its king on g8; black leads by 500.
    {"black rook trapped", "1n1q2kr/5pp1/7p/7P/8/8/5PP1/1N1QK3 w - - 0 1", -553},
    {"two bishops: the pair", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 650},
    {"three bishops: no pair", "4k3/8/8/8/8/3B4/8/2B1KB2 w - - 0 1", 933},
    {"king and bishop against king", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 0},
    {"bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
    // Endgame: mobility, rights and castled flags play no part.
    {"endgame with a castling right", "4k3/8/8/8/8/8/4P3/4K2R w K - 0 1", 650, 9},
    {"endgame without castling rights", "4k3/8/8/8/8/8/4P3/4K2R w - - 0 1", 650},
};

TEST_F(EvaluateTest, ScoresPositionsTermByTerm) {
    for (const ScoredPosition& position : SCORED_POSITIONS) {
        SCOPED_TRACE(position.what);
        board->newGame();
        ASSERT_TRUE(board->setBoard(position.fen)) << position.fen;
        board->mobility[WHITE] = position.whiteMobility;
        board->mobility[BLACK] = position.blackMobility;
        if (position.blackMenBaseline >= 0) board->blackMenBaseline = position.blackMenBaseline;
        for (int toMove : {WHITE, BLACK}) {
            board->side = toMove;
            board->xside = toMove ^ 1;
            EXPECT_EQ(evaluate(*board), toMove == WHITE ? position.expected : -position.expected)
                << (toMove == WHITE ? "white" : "black") << " to move";
        }
    }
}

// The piece material the board keeps, and the per-file pawn rows the
// evaluation reads the shelter and the rook files from.
TEST_F(EvaluateTest, MaterialAndPawnRows) {
    ASSERT_TRUE(board->setBoard("4k3/5ppp/8/8/8/7P/5PP1/1N1Q2K1 w - - 0 1"));
    EXPECT_EQ(board->pieceMaterial[WHITE], 1300);
    EXPECT_EQ(board->pieceMaterial[BLACK], 0);
    const int whiteRows[10] = {0, 0, 0, 0, 0, 0, 6, 6, 5, 0};
    const int blackRows[10] = {7, 7, 7, 7, 7, 7, 1, 1, 1, 7};
    const RearPawnRows rows = rearPawnRows(*board);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(rows.white[i], whiteRows[i]) << i;
        EXPECT_EQ(rows.black[i], blackRows[i]) << i;
    }
}

// Colours swapped and the board turned top to bottom: the side to move must
// score the same. That holds while both colours fall in the same scheme,
// since white's material alone chooses it.
class MirroredBoard {
public:
    int evaluateMirrorOf(const Board& original) {
        Board& m = *board;
        for (int sq = 0; sq < 64; ++sq) {
            const int from = sq ^ 56;
            m.piece[sq] = original.piece[from];
            m.color[sq] = original.color[from] == EMPTY ? EMPTY : original.color[from] ^ 1;
        }
        m.placementChanged();
        m.side = original.side ^ 1;
        m.xside = original.xside ^ 1;
        m.castle = ((original.castle & 3) << 2) | (original.castle >> 2);
        m.whiteCastled = original.blackCastled;
        m.blackCastled = original.whiteCastled;
        m.whiteMenBaseline = original.blackMenBaseline;
        m.blackMenBaseline = original.whiteMenBaseline;
        m.mobility[WHITE] = original.mobility[BLACK];
        m.mobility[BLACK] = original.mobility[WHITE];
        return evaluate(m);
    }

private:
    TestBoard board;
};

// Every position within `depth` legal moves, with the mobility its own move
// generation leaves.
void walk(Board& board, int depth, const std::function<void(Board&)>& visit) {
    board.generateMoves();
    visit(board);
    if (depth == 0) return;
    for (int i = board.firstMoveOfPly(); i < board.endOfPly(); ++i) {
        if (!board.makeMove(board.moveStack[i])) continue;
        walk(board, depth - 1, visit);
        board.unmakeMove();
    }
}

TEST_F(EvaluateTest, MirroredPositionsScoreTheSame) {
    const char* roots[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "4k3/pp3ppp/8/3p4/3P4/8/PP3PPP/4K3 w - - 0 1",
    };
    MirroredBoard mirror;
    int compared = 0;
    for (const char* fen : roots) {
        SCOPED_TRACE(fen);
        board->newGame();
        ASSERT_TRUE(board->setBoard(fen));
        walk(*board, 2, [&](Board& b) {
            const int score = evaluate(b);
            const bool sameScheme =
                (b.pieceMaterial[WHITE] > ENDGAME_THRESHOLD) == (b.pieceMaterial[BLACK] > ENDGAME_THRESHOLD);
            // Connected rooks read the first two entries of a rook list, whose
            // order the mirror's rebuild need not keep once a third rook exists.
            const bool twoRooksAtMost = b.pieceLists.counts[WHITE][ROOK] <= 2 && b.pieceLists.counts[BLACK][ROOK] <= 2;
            if (!sameScheme || !twoRooksAtMost) return;
            ASSERT_EQ(mirror.evaluateMirrorOf(b), score);
            ++compared;
        });
    }
    EXPECT_GT(compared, 1000);
}

// The pawn cache only remembers: every score read with its help must be what
// a cold evaluation of the same position gives. The
// walk meets each pawn placement many times, in both schemes where white's
// knight falls to the rook at the second root (white has 1300 in pieces).
TEST_F(EvaluateTest, PawnCacheGivesWhatAColdEvaluationGives) {
    const char* roots[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "2r1k2r/pp3ppp/8/3p4/3P4/2N5/PP3PPP/R3R1K1 b k - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    int visited = 0;
    for (const char* fen : roots) {
        SCOPED_TRACE(fen);
        board->newGame();
        ASSERT_TRUE(board->setBoard(fen));
        walk(*board, 2, [&](Board& b) {
            const int warm = evaluate(b);
            for (Board::PawnCacheEntry& entry : b.pawnCache) entry = {};
            ASSERT_EQ(evaluate(b), warm);
            // Evaluated once more, the position must score the same from the
            // entry the cold evaluation left.
            ASSERT_EQ(evaluate(b), warm);
            ++visited;
        });
    }
    EXPECT_GT(visited, 1000);
}

// Placements whose keys share a pair of cache entries: each must still be
// scored as its own, whichever of the pair holds it, after it was pushed to
// the second entry and after it was pushed out and worked out again.
TEST_F(EvaluateTest, PawnCachePairKeepsPlacementsApart) {
    const char* fens[] = {
        "4k3/5ppp/8/8/8/8/5PPP/1N1Q2K1 w - - 0 1",
        "4k3/5ppp/8/8/8/7P/5PP1/1N1Q2K1 w - - 0 1",
        "4k3/5ppp/8/8/8/8/5P1P/1N1Q2K1 w - - 0 1",
    };
    // Keys that differ only in their lowest bit and above the cache index
    // fall on the same pair.
    const std::uint64_t keys[] = {0x1234'0000'0000'4000, 0x1234'0000'0000'4001, 0x5678'0000'0000'4000};
    int cold[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(board->setBoard(fens[i]));
        cold[i] = evaluate(*board);
    }
    const int order[] = {0, 1, 0, 2, 1, 0, 0, 2};
    for (int i : order) {
        SCOPED_TRACE(fens[i]);
        ASSERT_TRUE(board->setBoard(fens[i]));
        board->pawnKey = keys[i];
        EXPECT_EQ(evaluate(*board), cold[i]);
    }
}

}  // namespace
}  // namespace kestrova
