// Making and taking back moves: legality, castling, rights, en passant,
// promotions, the order of the piece lists, and exact restoration along whole
// move trees.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/notation.h"
#include "board/perft.h"
#include "tests/fixture.h"

namespace kestrova {
namespace {

// The generated move with these squares (and promotion piece), or the empty
// move when there is none.
Move generatedMove(Board& board, int from, int to, int promote = 0) {
    // Fills the current ply's part of the move stack afresh, so callers need not generate first.
    // The search below reads just that part, from firstMoveOfPly up to but not including endOfPly.
    board.generateMoves();
    for (int i = board.firstMoveOfPly(); i < board.endOfPly(); ++i) {
        const Move& move = board.moveStack[i];
        // One pawn step to the last rank is generated once for each promotion piece, so squares
        // alone do not single it out. The piece is compared only when the PROMOTION bit is set;
        // for other moves the argument is ignored. The move is returned by value, so a later
        // generation cannot change it in the caller's hands.
        if (move.from == from && move.to == to && (!(move.bits & PROMOTION) || move.promote == promote)) return move;
    }
    // Callers must test isEmpty before they use the result; play does so itself.
    return {};
}

// False has two meanings here: no such move was generated, or makeMove refused it as illegal. On
// true the move stands on the board and the caller takes it back with unmakeMove.
bool play(Board& board, int from, int to, int promote = 0) {
    const Move move = generatedMove(board, from, to, promote);
    return !move.isEmpty() && board.makeMove(move);
}

// ---------------------------------------------------------------------------
// Legality

struct LegalityCase {
    const char* name;
    std::string_view text;
    int from;
    int to;
    bool legal;
    // Rows that are no promotion leave this out. A promotion row must name its piece, because
    // generatedMove compares it.
    int promote = 0;
};

class Legality : public testing::TestWithParam<LegalityCase> {};

// A refused move leaves no trace except, after a refused capture, the order
// within the captured kind's list; an accepted one is taken back exactly.
// Asking first whether the move is legal gives the same answer and leaves
// the same traces at most.
TEST_P(Legality, DecidedWhenTheMoveIsMade) {
    const LegalityCase& c = GetParam();
    auto board = boardAt(c.text);
    const Move move = generatedMove(*board, c.from, c.to, c.promote);
    // Also required of the illegal rows: the generator offers moves that leave the king in check,
    // and the refusal has to come from isLegal and makeMove. A row whose move was never generated
    // would test nothing.
    ASSERT_FALSE(move.isEmpty());
    // Chosen from the move's bits, not from the expected verdict, so an accepted capture that is
    // taken back is compared as sets as well. Moves that take nothing must keep even the order of
    // the lists.
    const ListOrder order = move.bits & CAPTURE ? ListOrder::AsSets : ListOrder::Exact;
    const Snapshot before = snapshotOf(*board, order);
    EXPECT_EQ(board->isLegal(move), c.legal);
    // Compared before makeMove runs, so that a trace left by the question is not blamed on the
    // move.
    EXPECT_EQ(snapshotOf(*board, order), before);
    EXPECT_EQ(board->makeMove(move), c.legal);
    if (c.legal) {
        EXPECT_TRUE(board->isConsistent());
        // Both counters advance with makeMove: hply counts from the start of the game, ply from
        // the root of the search.
        EXPECT_EQ(board->hply, before.hply + 1);
        EXPECT_EQ(board->ply, before.ply + 1);
        board->unmakeMove();
    }
    // Reached on both paths: after a refusal directly, after an accepted move once unmakeMove has
    // run.
    EXPECT_EQ(snapshotOf(*board, order), before);
    EXPECT_TRUE(board->isConsistent());
}

// Two en passant rows lose the king by the pawn that disappears. In EnPassantExposesKingAlongRank,
// b5 and c5 empty together and the rook on h5 sees the king on a5. In
// EnPassantOpensTheTakenPawnsDiagonal, the pawn leaving c5 opens e7-d6-c5-b4-a3. In
// KingRetreatsAlongTheCheckingLine the king's old square e1 must count as empty, or f1 would seem
// shielded from the rook on a1.
const LegalityCase LEGALITY_CASES[] = {
    {"PinnedKnightMoves", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", E2, C3, false},
    {"PinnedKnightCaptures", "4k3/4r3/8/8/8/2n4n/4N3/4K3 w - - 0 1", E2, C3, false},
    {"PinnedBishopStaysOnTheLine", "4k3/8/8/8/7q/8/5B2/4K3 w - - 0 1", F2, G3, true},
    {"PinnedBishopTakesThePinner", "4k3/8/8/8/7q/6B1/8/4K3 w - - 0 1", G3, H4, true},
    {"PinnedBishopLeavesTheLine", "4k3/8/8/8/7q/8/5B2/4K3 w - - 0 1", F2, E3, false},
    {"KingStepsIntoAttack", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", E1, D1, false},
    {"KingStepsAside", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", E1, F1, true},
    {"KingTakesUndefendedRook", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", E1, D2, true},
    {"KingTakesDefendedRook", "4k3/8/8/8/8/8/3r4/3rK3 w - - 0 1", E1, D2, false},
    {"KingRetreatsAlongTheCheckingLine", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", E1, F1, false},
    {"KingLeavesTheCheckingLine", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", E1, E2, true},
    {"InCheckOtherMove", "4k3/8/8/8/8/8/4N3/r3K3 w - - 0 1", E2, C3, false},
    {"InCheckBlock", "4k3/8/8/8/8/8/4N3/r3K3 w - - 0 1", E2, C1, true},
    {"InCheckPawnTakesChecker", "4k3/8/8/8/8/3n4/4P3/4K3 w - - 0 1", E2, D3, true},
    {"InCheckPawnAdvances", "4k3/8/8/8/8/3n4/4P3/4K3 w - - 0 1", E2, E3, false},
    {"EnPassantExposesKingAlongRank", "8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", B5, C6, false},
    {"EnPassantOpensTheTakenPawnsDiagonal", "8/4b3/8/2pP4/8/K7/8/7k w - c6 0 1", D5, C6, false},
    {"EnPassantTakesTheChecker", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", E4, D3, true},
    {"PinnedPawnPromotes", "4k3/KP5r/8/8/8/8/8/8 w - - 0 1", B7, B8, false, QUEEN},
    {"PromotionTakes", "2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", B7, C8, true, KNIGHT},
    {"BlackPinnedPawnAdvances", "4k3/4p3/8/8/8/8/8/4RK2 b - - 0 1", E7, E6, true},
    {"BlackPinnedPawnCaptures", "4k3/4p3/5N2/8/8/8/8/4RK2 b - - 0 1", E7, F6, false},
};

INSTANTIATE_TEST_SUITE_P(Moves, Legality, testing::ValuesIn(LEGALITY_CASES), rowName<LegalityCase>);

// A side switched by hand may face a king in check; taking the king would
// leave its side without one, so the move is refused.
TEST(MakeMove, RefusesToCaptureAKing) {
    auto board = boardAt("4k3/8/8/8/8/8/8/4R1K1 b - - 0 1");
    // The rook on e1 now has the move and an open file to the king on e8, which regular play could
    // not bring about.
    board->setSideToMove(WHITE);
    const Move move = generatedMove(*board, E1, E8);
    ASSERT_FALSE(move.isEmpty());
    const Snapshot before = snapshotOf(*board, ListOrder::Exact);
    EXPECT_FALSE(board->makeMove(move));
    EXPECT_EQ(snapshotOf(*board, ListOrder::Exact), before);
}

// Whether the side to move is in check is remembered per ply; every change
// of the position at a ply must make the board work it out again, and
// nothing else need: a generation leaves it standing.
TEST(MakeMove, CheckIsWorkedOutAgainForEveryPosition) {
    auto board = boardAt("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    board->generateMoves();
    EXPECT_FALSE(board->sideToMoveInCheck());
    // From a8 the rook checks along the empty eighth rank to e8, so the answer for the new ply is
    // true while the one for the ply below stays false.
    ASSERT_TRUE(play(*board, A1, A8));
    EXPECT_TRUE(board->sideToMoveInCheck());
    board->unmakeMove();
    EXPECT_FALSE(board->sideToMoveInCheck());
    // Reaches the same ply as the rook's move to a8 did, where the remembered answer was true. A
    // board that kept that answer would report a check that a2 does not give.
    ASSERT_TRUE(play(*board, A1, A2));
    EXPECT_FALSE(board->sideToMoveInCheck());
    board->unmakeMove();
    ASSERT_TRUE(play(*board, A1, A8));
    EXPECT_TRUE(board->sideToMoveInCheck());
    board->unmakeMove();

    // A game move leaves the board at the root, which had been worked out
    // for the position before it; so does taking it back.
    EXPECT_FALSE(board->sideToMoveInCheck());
    ASSERT_TRUE(playMove(*board, "a1a8"));
    EXPECT_TRUE(board->sideToMoveInCheck());
    board->takeBackGameMove();
    EXPECT_FALSE(board->sideToMoveInCheck());
    ASSERT_TRUE(playMove(*board, "a1a8"));
    // The same placement seen from the other side: black's king on e8 is attacked, white's on e1
    // is not, so the answer must follow the side to move.
    board->setSideToMove(WHITE);
    EXPECT_FALSE(board->sideToMoveInCheck());
    board->newGame();
    // Here the black rook on a1 attacks e1 along the first rank, so the false answer from before
    // the new position must not survive.
    ASSERT_TRUE(board->setBoard("4k3/8/8/8/8/8/8/r3K3 w - - 0 1"));
    EXPECT_TRUE(board->sideToMoveInCheck());
    // Colour and piece are cleared together, since an empty square holds EMPTY in both arrays.
    // Written directly like this, the change is unknown to the board until placementChanged is
    // called.
    board->color[A1] = board->piece[A1] = EMPTY;
    board->placementChanged();
    EXPECT_FALSE(board->sideToMoveInCheck());
}

// After two moves the check is told from the last move alone: the piece
// that moved, a line it opened, and in full after castling or en passant.
// Black moves first, so that white's move is the second of the history.
struct CheckCase {
    const char* name;
    std::string_view text;
    // Every row's black move is h7-h6 or a pawn move that sets up the test, such as d7-d5 before
    // the en passant capture.
    int blackFrom, blackTo;
    int whiteFrom, whiteTo;
    int promote;
    bool check;
};

class CheckAfterMove : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckAfterMove, IsToldFromTheMove) {
    const CheckCase& c = GetParam();
    auto board = boardAt(c.text);
    ASSERT_TRUE(play(*board, c.blackFrom, c.blackTo));
    ASSERT_TRUE(play(*board, c.whiteFrom, c.whiteTo, c.promote));
    // Black is to move again after the two half-moves, so this and inCheck(BLACK) put the same
    // question through two methods and must agree.
    EXPECT_EQ(board->sideToMoveInCheck(), c.check);
    EXPECT_EQ(board->inCheck(BLACK), c.check);
}

// In BishopDiscoversTheRook the bishop gives no check from b7, but by leaving e4 it opens the
// e-file for the rook on e1. In EnPassantOpensTheFile the pawn going from e5 to d6 does the same.
// In CastledRookChecks it is the rook, landing on f1, that attacks f8. The promotion pair differs
// only in the piece: a queen on b8 reaches e8 along the rank, a knight there does not.
const CheckCase CHECK_CASES[] = {
    {"KnightChecks", "4k3/7p/8/8/4N3/8/8/4K3 b - - 0 1", H7, H6, E4, D6, 0, true},
    {"KnightMovesQuietly", "4k3/7p/8/8/4N3/8/8/4K3 b - - 0 1", H7, H6, E4, C3, 0, false},
    {"BishopDiscoversTheRook", "4k3/7p/8/8/4B3/8/8/4RK2 b - - 0 1", H7, H6, E4, B7, 0, true},
    {"PawnChecks", "4k3/7p/3P4/8/8/8/8/4K3 b - - 0 1", H7, H6, D6, D7, 0, true},
    {"PromotedQueenChecks", "4k3/1P5p/8/8/8/8/8/4K3 b - - 0 1", H7, H6, B7, B8, QUEEN, true},
    {"PromotedKnightDoesNot", "4k3/1P5p/8/8/8/8/8/4K3 b - - 0 1", H7, H6, B7, B8, KNIGHT, false},
    {"CastledRookChecks", "5k2/7p/8/8/8/8/8/4K2R b K - 0 1", H7, H6, E1, G1, 0, true},
    {"EnPassantOpensTheFile", "4k3/3p4/8/4P3/8/8/8/4RK2 b - - 0 1", D7, D5, E5, D6, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Moves, CheckAfterMove, testing::ValuesIn(CHECK_CASES),
                         [](const testing::TestParamInfo<CheckCase>& row) { return row.param.name; });

// ---------------------------------------------------------------------------
// Castling

struct CastlingCase {
    const char* name;
    std::string_view text;
    // Names the castling on its own, as the king's starting square follows from the side to move
    // and the rook's squares come from rookFor.
    int kingTo;
    bool legal;
};

struct CastlingRook {
    int from, to;
};

// Gives the rook's move that belongs to the king's target square. C8 falls to the default, so any
// square other than the four castling targets would also yield a8 to d8.
constexpr CastlingRook rookFor(int kingTo) {
    switch (kingTo) {
        case G1: return {H1, F1};
        case C1: return {A1, D1};
        case G8: return {H8, F8};
        default: return {A8, D8};
    }
}

class Castling : public testing::TestWithParam<CastlingCase> {};

TEST_P(Castling, IsTestedWhenMade) {
    const CastlingCase& c = GetParam();
    auto board = boardAt(c.text);
    const int kingFrom = board->side == WHITE ? E1 : E8;
    const CastlingRook rook = rookFor(c.kingTo);
    const Move move = generatedMove(*board, kingFrom, c.kingTo);
    // Holds for the refused rows too: a castling through occupied or attacked squares is still
    // generated, and makeMove has to turn it down.
    ASSERT_EQ(move.bits, CASTLE);
    // A count other than zero shows whether castling raises it, here from 7 to 8, or resets it. It
    // is set before the snapshot so that taking back must bring back 7.
    board->fifty = 7;
    const Snapshot before = snapshotOf(*board, ListOrder::Exact);
    ASSERT_EQ(board->makeMove(move), c.legal);
    if (c.legal) {
        // The mover is read from the snapshot, because makeMove has already passed the turn to the
        // other side.
        const int s = before.side;
        EXPECT_EQ(board->piece[c.kingTo], KING);
        EXPECT_EQ(board->color[c.kingTo], s);
        EXPECT_EQ(board->piece[rook.to], ROOK);
        EXPECT_EQ(board->color[rook.to], s);
        EXPECT_EQ(board->color[kingFrom], EMPTY);
        EXPECT_EQ(board->color[rook.from], EMPTY);
        // The rights are four bits, 1 and 2 for white, 4 and 8 for black. Castling gives up both
        // of the mover's: with all rights, 15 & 12 leaves 12 after white castles and 15 & 3 leaves
        // 3 after black does.
        EXPECT_EQ(board->castle, before.castle & (s == WHITE ? 12 : 3));
        EXPECT_EQ(board->whiteCastled, s == WHITE ? true : before.whiteCastled);
        EXPECT_EQ(board->blackCastled, s == BLACK ? true : before.blackCastled);
        EXPECT_EQ(board->fifty, 8);  // castling is neither a capture nor a pawn move
        EXPECT_EQ(board->ep, -1);
        EXPECT_EQ(board->side, s ^ 1);
        // The entry of the move just made sits at hply - 1 and keeps the rights from before it;
        // they cannot be worked out from the position afterwards.
        EXPECT_EQ(board->history[board->hply - 1].castle, before.castle);
        EXPECT_TRUE(board->isConsistent());
        board->unmakeMove();
    }
    // List order is compared exactly: king and rook change squares within their lists, and nothing
    // is removed or appended.
    EXPECT_EQ(snapshotOf(*board, ListOrder::Exact), before);
}

// The king may not start on, cross or land on an attacked square, but the rook may. So b1 must be
// empty for queen-side castling, as B1Occupied shows, yet may be attacked, as
// B1AttackedDoesNotMatter shows, because only the rook passes over it.
const CastlingCase CASTLING_CASES[] = {
    // Generated from the rights alone, refused by the occupied squares.
    {"StartPositionKingSide", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", G1, false},
    {"StartPositionQueenSide", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", C1, false},
    {"WhiteKingSide", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", G1, true},
    {"WhiteQueenSide", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", C1, true},
    {"BlackKingSide", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", G8, true},
    {"BlackQueenSide", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", C8, true},
    {"OutOfCheckKingSide", "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", G1, false},
    {"OutOfCheckQueenSide", "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", C1, false},
    {"F1Occupied", "4k3/8/8/8/8/8/8/R3KB1R w KQ - 0 1", G1, false},
    {"G1Occupied", "4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", G1, false},
    {"B1Occupied", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", C1, false},
    {"D1Occupied", "4k3/8/8/8/8/8/8/R2QK2R w KQ - 0 1", C1, false},
    {"F1Attacked", "5rk1/8/8/8/8/8/8/R3K2R w KQ - 0 1", G1, false},
    {"QueenSideWhileF1Attacked", "5rk1/8/8/8/8/8/8/R3K2R w KQ - 0 1", C1, true},
    {"G1Attacked", "6r1/1k6/8/8/8/8/8/R3K2R w KQ - 0 1", G1, false},
    {"D1Attacked", "4k3/8/8/8/b7/8/8/R3K2R w KQ - 0 1", C1, false},
    {"C1Attacked", "4k3/8/8/8/8/1n6/8/R3K2R w KQ - 0 1", C1, false},
    {"H1AttackedDoesNotMatter", "4k2r/8/8/8/8/8/8/R3K2R w KQ - 0 1", G1, true},
    {"A1AttackedDoesNotMatter", "r3k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", C1, true},
    {"B1AttackedDoesNotMatter", "1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", C1, true},
    {"BlackOutOfCheck", "r3k2r/8/8/8/4R3/8/8/4K3 b kq - 0 1", C8, false},
    {"BlackF8Attacked", "r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", G8, false},
    {"BlackG8Attacked", "r3k2r/8/8/8/8/8/8/4K1R1 b kq - 0 1", G8, false},
    {"BlackQueenSideWhileF8Attacked", "r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", C8, true},
    {"BlackB8AttackedDoesNotMatter", "r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", C8, true},
    {"BlackD8Attacked", "r3k2r/8/8/8/8/8/8/3RK3 b kq - 0 1", C8, false},
};

INSTANTIATE_TEST_SUITE_P(Moves, Castling, testing::ValuesIn(CASTLING_CASES), rowName<CastlingCase>);

// ---------------------------------------------------------------------------
// Castling rights

struct RightsCase {
    const char* name;
    std::string_view text;
    int from;
    int to;
    int promote;
    // The rights left, as a sum of bits: 1 white king side, 2 white queen side, 4 black king side,
    // 8 black queen side.
    int castleAfter;
};

class CastlingRights : public testing::TestWithParam<RightsCase> {};

TEST_P(CastlingRights, FollowTheKingAndRookSquares) {
    const RightsCase& c = GetParam();
    auto board = boardAt(c.text);
    // Compared as sets because several rows capture, and a captured piece may come back at another
    // place in its list.
    const Snapshot before = snapshotOf(*board, ListOrder::AsSets);
    ASSERT_TRUE(play(*board, c.from, c.to, c.promote));
    EXPECT_EQ(board->castle, c.castleAfter);
    board->unmakeMove();
    EXPECT_EQ(snapshotOf(*board, ListOrder::AsSets), before);
}

// A right goes when a move leaves or enters its king's or rook's square, so a capture on the
// corner costs the side that did not move. RookTakesRook does both at once: a1 is left (2) and a8
// entered (8), and 15 - 2 - 8 gives 5. BishopTakesH8 loses only 4 and leaves 11.
const RightsCase RIGHTS_CASES[] = {
    {"BishopTakesH8", "r3k2r/6B1/8/8/8/8/8/R3K2R w KQkq - 0 1", G7, H8, 0, 11},
    {"PromotionTakesH8", "r3k2r/6P1/8/8/8/8/8/R3K2R w KQkq - 0 1", G7, H8, QUEEN, 11},
    {"KnightTakesA8", "r3k2r/8/1N6/8/8/8/8/R3K2R w KQkq - 0 1", B6, A8, 0, 7},
    {"RookTakesRook", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", A1, A8, 0, 5},
    {"BishopTakesA1", "r3k2r/8/8/8/8/8/1b6/R3K2R b KQkq - 0 1", B2, A1, 0, 13},
    {"BlackKingMoves", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", E8, F8, 0, 3},
    {"WhiteKingMoves", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", E1, E2, 0, 12},
    {"KingSideRookMoves", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", H1, H2, 0, 14},
    {"OtherMoveKeepsRights", "r3k2r/8/8/8/8/8/P7/R3K2R w KQkq - 0 1", A2, A3, 0, 15},
};

INSTANTIATE_TEST_SUITE_P(Moves, CastlingRights, testing::ValuesIn(RIGHTS_CASES), rowName<RightsCase>);

// ---------------------------------------------------------------------------
// En passant

TEST(EnPassant, OnlyADoubleStepLeavesASquare) {
    TestBoard board;
    ASSERT_TRUE(play(*board, E2, E4));
    // The square recorded is the one the pawn passed over, not the one it stands on.
    EXPECT_EQ(board->ep, E3);
    ASSERT_TRUE(play(*board, E7, E5));
    EXPECT_EQ(board->ep, E6);
    // The square lasts for one half-move: any move that is not a double step sets it back to -1,
    // as the single step d7-d6 confirms below.
    ASSERT_TRUE(play(*board, G1, F3));
    EXPECT_EQ(board->ep, -1);
    ASSERT_TRUE(play(*board, D7, D6));
    EXPECT_EQ(board->ep, -1);
    board->unmakeMove();
    board->unmakeMove();
    // Two moves taken back, d6 and Nf3, bring the position after e7-e5 again, and its square with
    // it. It must come from what was stored, since the pieces alone do not tell that the pawn has
    // just moved two squares.
    EXPECT_EQ(board->ep, E6);
    board->unmakeMove();
    EXPECT_EQ(board->ep, E3);
}

struct EnPassantCase {
    const char* name;
    std::string_view text;
    int from;
    int to;
    // Differs from the target square: on the file the capturing pawn goes to, but the rank it
    // comes from. For e5xd6 that is d5.
    int taken;  // square of the pawn taken
};

class EnPassantCapture : public testing::TestWithParam<EnPassantCase> {};

TEST_P(EnPassantCapture, TakesThePawnBesideAndPutsItBack) {
    const EnPassantCase& c = GetParam();
    auto board = boardAt(c.text);
    const int s = board->side;
    // Not zero, so that the reset to 0 by the capture can be seen, and the return to 9 after it is
    // taken back.
    board->fifty = 9;
    const Snapshot before = snapshotOf(*board, ListOrder::AsSets);
    const int pawnsBefore = board->pieceLists.countOf(s ^ 1, PAWN);
    const Move move = generatedMove(*board, c.from, c.to);
    ASSERT_EQ(move.bits, PAWN_MOVE | EN_PASSANT | CAPTURE);
    ASSERT_TRUE(board->makeMove(move));
    EXPECT_EQ(board->color[c.taken], EMPTY);
    EXPECT_EQ(board->piece[c.taken], EMPTY);
    EXPECT_EQ(board->color[c.to], s);
    EXPECT_EQ(board->piece[c.to], PAWN);
    EXPECT_EQ(board->color[c.from], EMPTY);
    EXPECT_EQ(board->pieceLists.countOf(s ^ 1, PAWN), pawnsBefore - 1);
    // The target square was empty, so no captured piece is recorded. Taking back cannot rely on
    // this field and has to restore the pawn on its own square, beside the one the capturer
    // returns to.
    EXPECT_EQ(board->history[board->hply - 1].capture, EMPTY);
    EXPECT_EQ(board->fifty, 0);
    EXPECT_TRUE(board->isConsistent());
    board->unmakeMove();
    EXPECT_EQ(board->piece[c.taken], PAWN);
    EXPECT_EQ(board->color[c.taken], s ^ 1);
    EXPECT_EQ(board->color[c.to], EMPTY);
    EXPECT_EQ(snapshotOf(*board, ListOrder::AsSets), before);
}

const EnPassantCase EN_PASSANT_CASES[] = {
    {"White", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", E5, D6, D5},
    {"Black", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", D4, E3, E4},
};

INSTANTIATE_TEST_SUITE_P(Moves, EnPassantCapture, testing::ValuesIn(EN_PASSANT_CASES), rowName<EnPassantCase>);

// ---------------------------------------------------------------------------
// Promotions and the order of the piece lists

TEST(Promotion, CaptureReordersListsAndTakingBackAppendsThePawn) {
    auto board = boardAt("n3k3/1P6/8/8/8/8/P6P/4K3 w - - 0 1");
    // The starting order matters for what follows: the pawn to be promoted is first in the list,
    // so its removal disturbs the others.
    ASSERT_EQ(listOf(board->pieceLists, WHITE, PAWN), (std::vector<int>{B7, A2, H2}));
    ASSERT_TRUE(play(*board, B7, A8, QUEEN));
    EXPECT_EQ(board->piece[A8], QUEEN);
    EXPECT_EQ(board->color[A8], WHITE);
    // Only the kind is recorded; the colour is that of the side that did not move.
    EXPECT_EQ(board->history[board->hply - 1].capture, KNIGHT);
    // Removal fills the gap with the last entry: B7 goes, H2 takes its place, and A2 stays second.
    EXPECT_EQ(listOf(board->pieceLists, WHITE, PAWN), (std::vector<int>{H2, A2}));
    EXPECT_EQ(listOf(board->pieceLists, WHITE, QUEEN), std::vector<int>{A8});
    EXPECT_TRUE(listOf(board->pieceLists, BLACK, KNIGHT).empty());
    board->unmakeMove();
    EXPECT_EQ(board->piece[B7], PAWN);
    EXPECT_EQ(board->piece[A8], KNIGHT);
    EXPECT_EQ(board->color[A8], BLACK);
    // The pawn is appended, not put back first, so H2, A2 becomes H2, A2, B7. The set is the same
    // as at the start, the order is not.
    EXPECT_EQ(listOf(board->pieceLists, WHITE, PAWN), (std::vector<int>{H2, A2, B7}));
    EXPECT_TRUE(listOf(board->pieceLists, WHITE, QUEEN).empty());
    EXPECT_EQ(listOf(board->pieceLists, BLACK, KNIGHT), std::vector<int>{A8});
    EXPECT_TRUE(board->isConsistent());
}

TEST(Promotion, UnderPromotionPutsThePieceChosen) {
    // The queen is left to the test above. Each piece starts from a fresh board, so no list order
    // carries over from one round to the next.
    for (int kind : {KNIGHT, BISHOP, ROOK}) {
        auto board = boardAt("n3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
        ASSERT_TRUE(play(*board, B7, B8, kind));
        EXPECT_EQ(board->piece[B8], kind);
        EXPECT_EQ(listOf(board->pieceLists, WHITE, kind), std::vector<int>{B8});
        EXPECT_TRUE(listOf(board->pieceLists, WHITE, PAWN).empty());
        EXPECT_TRUE(board->isConsistent());
    }
}

// The captured knight comes back at the end of its list, so later
// generations take black's knights in the other order.
TEST(PieceListOrder, CaptureTakenBackPutsThePieceLast) {
    auto board = boardAt("1n2k1n1/8/N7/8/8/8/8/4K3 w - - 0 1");
    ASSERT_EQ(listOf(board->pieceLists, BLACK, KNIGHT), (std::vector<int>{B8, G8}));
    // The knight on a6 takes the first entry of black's list, which lets the last one, G8, move up
    // into its place.
    ASSERT_TRUE(play(*board, A6, B8));
    EXPECT_EQ(listOf(board->pieceLists, BLACK, KNIGHT), std::vector<int>{G8});
    board->unmakeMove();
    EXPECT_EQ(listOf(board->pieceLists, BLACK, KNIGHT), (std::vector<int>{G8, B8}));
    EXPECT_TRUE(board->isConsistent());
}

TEST(PieceListOrder, RefusedCaptureMayReorderTheCapturedKind) {
    auto board = boardAt("4k3/4r3/8/8/8/2n4n/4N3/4K3 w - - 0 1");
    ASSERT_EQ(listOf(board->pieceLists, BLACK, KNIGHT), (std::vector<int>{C3, H3}));
    // The knight on e2 is pinned by the rook on e7, so it is makeMove that refuses.
    EXPECT_FALSE(play(*board, E2, C3));
    // The new order shows that the capture is carried out before it is refused: C3 is removed, H3
    // moves up, and C3 is appended when the capture is undone.
    EXPECT_EQ(listOf(board->pieceLists, BLACK, KNIGHT), (std::vector<int>{H3, C3}));
    EXPECT_EQ(board->piece[C3], KNIGHT);
    EXPECT_EQ(board->hply, 0);
    EXPECT_TRUE(board->isConsistent());
}

// ---------------------------------------------------------------------------
// Whole move trees

// A perft walk that checks, around every make and unmake, that the board is
// consistent and that taking the move back restores everything.
std::int64_t checkedWalk(Board& board, int depth) {
    // The position itself counts as one leaf, so at depth 1 the result is the number of legal
    // moves.
    if (depth == 0) return 1;
    board.generateMoves();
    std::int64_t leaves = 0;
    // The recursive call generates at the next ply, and unmakeMove returns to this one, so the
    // index and both bounds still refer to the same moves afterwards.
    for (int i = board.firstMoveOfPly(); i < board.endOfPly(); ++i) {
        const Snapshot before = snapshotOf(board, ListOrder::AsSets);
        const Move move = board.moveStack[i];
        const bool legal = board.isLegal(move);
        EXPECT_EQ(snapshotOf(board, ListOrder::AsSets), before) << "asked " << toText(move);
        EXPECT_EQ(board.makeMove(move), legal) << toText(move);
        if (!legal) {
            EXPECT_EQ(snapshotOf(board, ListOrder::AsSets), before) << "refused " << toText(move);
            continue;
        }
        EXPECT_TRUE(board.isConsistent()) << toText(move);
        EXPECT_EQ(board.hply, before.hply + 1);
        EXPECT_EQ(board.side, before.xside);
        // Asked of the side that has just moved: an accepted move must not leave its own king
        // attacked.
        EXPECT_FALSE(board.inCheck(before.side));
        leaves += checkedWalk(board, depth - 1);
        board.unmakeMove();
        const Snapshot after = snapshotOf(board, ListOrder::AsSets);
        EXPECT_EQ(after, before) << "after " << toText(move);
        // EXPECT_EQ reports but does not stop, and on a board wrongly restored every later move
        // would fail as well. The count returned is then incomplete.
        if (after != before) return leaves;  // one report per fault is enough
    }
    return leaves;
}

struct WalkCase {
    const char* name;
    std::string_view text;
    int depth;
    // Number of legal move sequences of exactly that depth, so a move wrongly refused or accepted
    // shows even where every restoration is right.
    std::int64_t leaves;
};

class CheckedWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(CheckedWalk, RestoresEveryPosition) {
    const WalkCase& c = GetParam();
    auto board = boardAt(c.text);
    EXPECT_EQ(checkedWalk(*board, c.depth), c.leaves);
}

const WalkCase WALK_CASES[] = {
    {"Castling", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
    {"EnPassantAndPins", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
    {"Promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
    {"PromotionsForBlack", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 3, 9483},
};

INSTANTIATE_TEST_SUITE_P(Positions, CheckedWalk, testing::ValuesIn(WALK_CASES), rowName<WalkCase>);

// Eight promotions played one by one give white nine queens; the lists hold
// them, the tree below is counted right, and everything can be taken back.
TEST(NineQueens, ReachedByPromotionAndPlayable) {
    auto board = boardAt("8/PPPPPPPP/8/8/3n4/8/K5pp/3Q2bk w - - 0 1");
    // Compared as sets at the end, since each promotion taken back appends its pawn to the list.
    const Snapshot start = snapshotOf(*board, ListOrder::AsSets);
    for (int file = 0; file < 8; ++file) {
        ASSERT_TRUE(play(*board, A7 + file, A8 + file, QUEEN)) << file;
        // Black only needs a move to pass the turn: the knight goes d4-f5 on even files and back
        // on odd ones. After eight rounds it stands on d4 again.
        const bool outward = file % 2 == 0;
        ASSERT_TRUE(play(*board, outward ? D4 : F5, outward ? F5 : D4)) << file;
    }
    EXPECT_EQ(board->pieceLists.countOf(WHITE, QUEEN), 9);
    EXPECT_EQ(board->pieceLists.countOf(WHITE, PAWN), 0);
    EXPECT_TRUE(board->isConsistent());
    // The walk has to leave the board as it found it, or the moves taken back next would not fit
    // the position.
    EXPECT_EQ(perft(*board, 3), 114206);
    // Eight promotions and eight knight moves, the latest taken back first.
    for (int i = 0; i < 16; ++i) board->unmakeMove();
    EXPECT_EQ(snapshotOf(*board, ListOrder::AsSets), start);
}

// ---------------------------------------------------------------------------
// Capacity of the history

// A game as long as the history allows for game moves, then the deepest
// search line on top of it, all taken back again.
TEST(History, HoldsTheLongestGameAndTheDeepestLine) {
    TestBoard board;
    const Snapshot start = snapshotOf(*board, ListOrder::Exact);
    // Four half-moves bring both knights home, so the cycle can repeat for as long as needed
    // without a capture or a pawn move.
    constexpr int SHUFFLE[4][2] = {{G1, F3}, {G8, F6}, {F3, G1}, {F6, G8}};
    int played = 0;
    // The counter is shared by both loops below, so the search line goes on in the cycle where the
    // game stopped, whatever remainder MAX_GAME_PLIES leaves when divided by 4.
    const auto nextMove = [&] {
        const int* move = SHUFFLE[played++ % 4];
        return generatedMove(*board, move[0], move[1]);
    };

    for (int i = 0; i < MAX_GAME_PLIES; ++i) {
        ASSERT_FALSE(board->historyFull()) << i;
        ASSERT_TRUE(board->playGameMove(nextMove())) << i;
    }
    EXPECT_TRUE(board->historyFull());
    // The limit on game moves does not bind makeMove: the history keeps room for a search of
    // LEAF_PLY moves begun in a full game.
    for (int i = 0; i < LEAF_PLY; ++i) ASSERT_TRUE(board->makeMove(nextMove())) << i;
    EXPECT_EQ(board->hply, MAX_GAME_PLIES + LEAF_PLY);
    // Game moves leave ply at the root, so only the moves of the search line are counted here,
    // while hply counts both.
    EXPECT_EQ(board->ply, LEAF_PLY);
    // Knight moves without captures never reset this count, so it must hold a value as large as
    // the whole history.
    EXPECT_EQ(board->fifty, MAX_GAME_PLIES + LEAF_PLY);
    EXPECT_TRUE(board->isConsistent());

    // The search line comes off first with unmakeMove, until ply is 0 again; the game moves below
    // it are then undone by their own counterpart, takeBackGameMove.
    for (int i = 0; i < LEAF_PLY; ++i) board->unmakeMove();
    while (board->hply > 0) board->takeBackGameMove();
    // Nothing was captured or promoted, so even the order of the lists has to match.
    EXPECT_EQ(snapshotOf(*board, ListOrder::Exact), start);
}

}  // namespace
}  // namespace kestrova
