// Position setup, piece lists, the invariant check, the geometry tables and the
// attack test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/geometry.h"
#include "tests/fixture.h"

namespace kestrova {
namespace {

// The placement that construction and newGame must give, and the one a refused text must leave on
// the board; both sets of checks compare against this single string. Row 0 of the board is rank 8,
// so Black's pieces come first in the text and take squares 0 to 15.
constexpr std::string_view START_PLACEMENT = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// The protocol's order for "setboard": a new game first, then the text. The
// text is copied into a buffer of exactly its length, so that a reader that
// looks past the end shows up under the address sanitizer.
bool setUp(Board& board, std::string_view text) {
    board.newGame();
    // An empty text gives a zero-length array: the pointer is still valid, memcpy copies nothing,
    // and setBoard gets a view in which reading even one character is already past the end.
    const auto buffer = std::make_unique<char[]>(text.size());
    std::memcpy(buffer.get(), text.data(), text.size());
    return board.setBoard(std::string_view(buffer.get(), text.size()));
}

// The placement field of the board, written back as Forsyth-Edwards text.
std::string placementOf(const Board& board) {
    // Indexed by the kind stored in board.piece, so the letters must stand in the numeric order of
    // the kind constants. EMPTY squares leave the loop before the lookup and never index it.
    static constexpr char LETTERS[6] = {'p', 'n', 'b', 'r', 'q', 'k'};
    std::string text;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int sq = 8 * row + file;
            if (board.piece[sq] == EMPTY) {
                // Counts a run of empty squares, which is written as one digit when a piece or the
                // end of the row closes it. For a row with only a pawn on the e-file, the run of 4
                // is written before "P" and the run of 3 at the row's end, giving "4P3".
                ++empty;
                continue;
            }
            if (empty) text += static_cast<char>('0' + empty);
            empty = 0;
            const char letter = LETTERS[board.piece[sq]];
            text += board.color[sq] == WHITE ? static_cast<char>(letter - 'a' + 'A') : letter;
        }
        // A run that reaches the h-file has no piece after it to write it out, so it is written
        // here; a row without pieces becomes "8".
        if (empty) text += static_cast<char>('0' + empty);
        if (row < 7) text += '/';
    }
    return text;
}

// Men (every piece but the king) of one colour written in a placement.
int menIn(std::string_view placement, int colour) {
    // Digits and slashes fall in neither letter range and are not counted. The initial placement
    // has 16 letters per colour, so the result is 15 once the king is left out.
    return static_cast<int>(std::count_if(placement.begin(), placement.end(), [colour](char c) {
        const bool white = c >= 'A' && c <= 'Z';
        const bool black = c >= 'a' && c <= 'z';
        return (colour == WHITE ? white : black) && c != 'K' && c != 'k';
    }));
}

// ---------------------------------------------------------------------------
// The initial position

TEST(NewGame, ConstructionAndNewGameGiveTheInitialPosition) {
    TestBoard board;
    // The first pass checks the board as constructed; the second checks it after newGame has
    // cleared up the game that the first pass left behind. The changes made at the end of the
    // second pass are not checked again.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(placementOf(*board), START_PLACEMENT);
        for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(board->color[sq], sq < 16 ? BLACK : sq >= 48 ? WHITE : EMPTY);
        EXPECT_EQ(board->side, WHITE);
        EXPECT_EQ(board->xside, BLACK);
        // All four rights at once: 1 and 2 are White's king and queen side, 4 and 8 are Black's.
        EXPECT_EQ(board->castle, 15);
        EXPECT_EQ(board->ep, -1);
        EXPECT_EQ(board->fifty, 0);
        EXPECT_EQ(board->ply, 0);
        EXPECT_EQ(board->hply, 0);
        EXPECT_FALSE(board->whiteCastled);
        EXPECT_FALSE(board->blackCastled);
        EXPECT_EQ(board->whiteMenBaseline, 15);
        EXPECT_EQ(board->blackMenBaseline, 15);
        EXPECT_TRUE(board->isConsistent());

        // Leave a changed game behind; newGame must wipe all of it.
        ASSERT_TRUE(setUp(*board, "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1"));
        board->generateMoves();
        // firstMoveOfPly and endOfPly bound the moves of the current ply in moveStack as a
        // half-open range. The loop stops as soon as a move has been made, because the remaining
        // entries belong to the position before it.
        for (int i = board->firstMoveOfPly(); i < board->endOfPly(); ++i) {
            const Move& move = board->moveStack[i];
            // The flag is tested as well as the target square because the rook move from h8 to g8
            // also ends on g8. The order of the tests matters: makeMove changes the board, so it
            // must run only for the castling move.
            if ((move.bits & CASTLE) && move.to == G8 && board->makeMove(move)) break;
        }
        // Shows that the loop really made one move. Without this, a list that lacked the castling
        // move would leave newGame little to wipe and the second pass would prove much less.
        ASSERT_EQ(board->hply, 1);
        ASSERT_TRUE(board->blackCastled);
        // ply is put back to the root by hand, so the ply check of the second pass does not depend
        // on newGame. The move history count, the castled flag and the moved pieces are left for
        // newGame to reset.
        board->ply = 0;
        board->newGame();
    }
}

// ---------------------------------------------------------------------------
// Reading a position from text

struct SetupCase {
    const char* name;
    std::string_view text;
    bool accepted;  // what setBoard answers; false means "Bad FEN!"
    std::string_view placement;
    int side;
    // Bit mask of the rights that survive: K is 1, Q is 2, k is 4 and q is 8. "Kq" therefore gives
    // 1 + 8 = 9, and "Kk" gives 1 + 4 = 5.
    int castle;
    // The en-passant square, or -1 when there is none or when the one in the text was dropped.
    int ep;
    // Expected to be true exactly when White has no castling right left after reading, whether or
    // not a castling move was ever played; blackCastled follows Black's two bits in the same way.
    bool whiteCastled;
    bool blackCastled;
};

// A refused position leaves the initial one, exactly as a new game sets it.
constexpr SetupCase refused(const char* name, std::string_view text) {
    return {name, text, false, START_PLACEMENT, WHITE, 15, -1, false, false};
}

class SetBoard : public testing::TestWithParam<SetupCase> {};

// Each row starts from its own board, so no row can pass on state left by another. The answer of
// setBoard is compared but does not end the test, because the board must match the row after a
// refusal as well.
TEST_P(SetBoard, ReadsTheFields) {
    const SetupCase& c = GetParam();
    TestBoard board;
    EXPECT_EQ(setUp(*board, c.text), c.accepted);
    EXPECT_EQ(placementOf(*board), c.placement);
    EXPECT_EQ(board->side, c.side);
    // The two colours differ only in their lowest bit, so flipping it gives the opponent.
    EXPECT_EQ(board->xside, c.side ^ 1);
    EXPECT_EQ(board->castle, c.castle);
    EXPECT_EQ(board->ep, c.ep);
    EXPECT_EQ(board->whiteCastled, c.whiteCastled);
    EXPECT_EQ(board->blackCastled, c.blackCastled);
    // The clocks of the text are not read.
    EXPECT_EQ(board->fifty, 0);
    EXPECT_EQ(board->ply, 0);
    EXPECT_EQ(board->hply, 0);
    // Counted from the expected placement, not from the text, so a refused row expects the 15 men
    // of the initial position. In NineQueens White's nine queens give 9, and Black's two pawns and
    // rook give 3.
    EXPECT_EQ(board->whiteMenBaseline, menIn(c.placement, WHITE));
    EXPECT_EQ(board->blackMenBaseline, menIn(c.placement, BLACK));
    EXPECT_TRUE(board->isConsistent());
}

// Fields are text, answer, placement, side, castling mask, en-passant square and the two castled
// flags. In WhiteRookOnBlackRookSquare the h8 rook is white, which drops k (4), and h1 is empty,
// which drops K (1): 15 - 4 - 1 = 10. The limits on material count promotions: nine queens are the
// original one plus eight promoted pawns, so a tenth is refused, as is a third knight while all
// eight pawns are still on the board.
const SetupCase SETUP_CASES[] = {
    {"AfterE4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", true,
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", BLACK, 15, E3, false, false},
    {"BareKingsCountAsCastled", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", true, "4k3/8/8/8/8/8/8/4K3", WHITE, 0, -1, true,
     true},
    {"KingSideWhiteQueenSideBlack", "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", true, "r3k2r/8/8/8/8/8/8/R3K2R", WHITE, 9,
     -1, false, false},
    {"RepeatedLetterIsOneRight", "r3k2r/8/8/8/8/8/8/R3K2R w KK - 0 1", true, "r3k2r/8/8/8/8/8/8/R3K2R", WHITE, 1, -1,
     false, true},
    {"UpperCaseW", "4k3/8/8/8/8/8/8/4K3 W - - 0 1", true, "4k3/8/8/8/8/8/8/4K3", WHITE, 0, -1, true, true},
    {"OtherSideLetterIsBlack", "4k3/8/8/8/8/8/8/4K3 x - - 0 1", true, "4k3/8/8/8/8/8/8/4K3", BLACK, 0, -1, true,
     true},
    {"ClocksIgnored", "4k3/8/8/8/8/8/8/4K3 b - - 37 80", true, "4k3/8/8/8/8/8/8/4K3", BLACK, 0, -1, true, true},
    {"StrangeCharacterSkipsASquare", "4k3/8/8/8/8/8/8/x3K3 w - - 0 1", true, "4k3/8/8/8/8/8/8/4K3", WHITE, 0, -1,
     true, true},

    // Rights whose king or rook is not at home are dropped, and the castled
    // flags follow the rights that remain.
    {"RookOffH1", "r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1", true, "r3k2r/8/8/8/8/8/8/R3K1R1", WHITE, 14, -1, false,
     false},
    {"WhiteKingOffHome", "r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", true, "r3k2r/8/8/8/8/8/8/R4K1R", WHITE, 12, -1,
     true, false},
    {"WhiteRookOnBlackRookSquare", "r3k2R/8/8/8/8/8/8/R3K3 b KQkq - 0 1", true, "r3k2R/8/8/8/8/8/8/R3K3", BLACK, 10,
     -1, false, false},
    {"BlackKingOnE7", "r6r/4k3/8/8/8/8/8/4K3 w kq - 0 1", true, "r6r/4k3/8/8/8/8/8/4K3", WHITE, 0, -1, true, true},

    // The en-passant square stands only behind a pawn that has just made a
    // double step.
    {"EnPassantForWhite", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", true,
     "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR", WHITE, 15, D6, false, false},
    {"EnPassantOnWrongRank", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1", true,
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", WHITE, 15, -1, false, false},
    {"EnPassantWithoutPawn", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e3 0 1", true,
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", BLACK, 15, -1, false, false},
    {"EnPassantBehindAKnight", "4k3/8/8/8/4N3/8/8/4K3 b - e3 0 1", true, "4k3/8/8/8/4N3/8/8/4K3", BLACK, 0, -1, true,
     true},
    {"EnPassantPawnOfSideToMove", "4k3/8/8/8/4p3/8/8/4K3 b - e3 0 1", true, "4k3/8/8/8/4p3/8/8/4K3", BLACK, 0, -1,
     true, true},
    {"EnPassantSquareOccupied", "rnbqkbnr/pppppppp/8/8/4P3/4N3/PPPP1PPP/RNBQKB1R b KQkq e3 0 1", true,
     "rnbqkbnr/pppppppp/8/8/4P3/4N3/PPPP1PPP/RNBQKB1R", BLACK, 15, -1, false, false},
    {"EnPassantStartSquareOccupied", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPPBPPP/RNBQK1NR b KQkq e3 0 1", true,
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPPBPPP/RNBQK1NR", BLACK, 15, -1, false, false},
    {"EnPassantOffTheBoard", "4k3/8/8/8/4P3/8/8/4K3 b - z9 0 1", true, "4k3/8/8/8/4P3/8/8/4K3", BLACK, 0, -1, true,
     true},

    // Text that ends early keeps the fields read so far.
    {"EndsAfterPlacement", "r3k2r/8/8/8/8/8/8/R3K2R", true, "r3k2r/8/8/8/8/8/8/R3K2R", WHITE, 0, -1, true, true},
    {"EndsAfterSide", "r3k2r/8/8/8/8/8/8/R3K2R b", true, "r3k2r/8/8/8/8/8/8/R3K2R", BLACK, 0, -1, true, true},
    {"EndsAfterCastling", "r3k2r/8/8/8/8/8/8/R3K2R b Kk", true, "r3k2r/8/8/8/8/8/8/R3K2R", BLACK, 5, -1, false,
     false},
    {"EndsInsideEnPassant", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e", true,
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", BLACK, 15, -1, false, false},
    refused("EndsInsidePlacement", "4k3/8/8"),
    refused("Empty", ""),

    // A rank past the h-file is reported, the reader goes on two characters
    // further, and the position read stands: the ninth pawn and the slash are
    // skipped, so the last rank read is "/4K3" and the king lands on d1.
    {"OverlongRank", "4k3/8/8/8/8/8/PPPPPPPPP/4K3 w - - 0 1", false, "4k3/8/8/8/8/8/PPPPPPPP/3K4", WHITE, 0, -1,
     true, true},
    refused("OverlongRankWithoutKings", "ppppppppp/8/8/8/8/8/8/8 w - - 0 1"),

    // Positions the engine cannot play.
    refused("TwoWhiteKings", "4k3/8/8/8/8/8/8/3KK3 w - - 0 1"),
    refused("NoBlackKing", "8/8/8/8/8/8/8/4K3 w - - 0 1"),
    refused("WhitePawnOnEighthRank", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1"),
    refused("BlackPawnOnFirstRank", "4k3/8/8/8/8/8/8/p3K3 b - - 0 1"),
    refused("NinePawns", "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1"),
    refused("ThirdKnightBesideEightPawns", "4k3/8/8/8/8/8/PPPPPPPP/NNN1K3 w - - 0 1"),
    refused("TenQueens", "QQQQQ3/QQQQQ3/8/8/8/3K4/6pp/6rk w - - 0 1"),
    {"NineQueens", "QQQQQ3/QQQQ4/8/8/8/3K4/6pp/6rk w - - 0 1", true, "QQQQQ3/QQQQ4/8/8/8/3K4/6pp/6rk", WHITE, 0, -1,
     true, true},
    refused("SideNotToMoveInCheck", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"),
    {"SideToMoveInCheck", "4k3/8/8/8/8/8/8/4R1K1 b - - 0 1", true, "4k3/8/8/8/8/8/8/4R1K1", BLACK, 0, -1, true, true},
};

INSTANTIATE_TEST_SUITE_P(Texts, SetBoard, testing::ValuesIn(SETUP_CASES), rowName<SetupCase>);

// Cut anywhere, a text is read without looking past its end (the buffer
// ends exactly there), and the board is left in a state the engine can play.
TEST(SetBoardPrefixes, EveryPrefixLeavesAPlayableBoard) {
    // The text has castling rights, an en-passant square and both clocks, so the cuts fall inside
    // each kind of field.
    constexpr std::string_view FULL = "r3k2r/pppppppp/8/8/4P3/8/PPPP1PPP/R3K2R b KQkq e3 0 1";
    TestBoard board;
    // The bound is inclusive, so both the empty text and the complete one are tried.
    for (std::size_t length = 0; length <= FULL.size(); ++length) {
        const std::string_view prefix = FULL.substr(0, length);
        // The answer is ignored on purpose: short prefixes are refused and longer ones accepted,
        // and the checks below must hold either way.
        setUp(*board, prefix);
        EXPECT_TRUE(board->isConsistent()) << prefix;
        EXPECT_EQ(board->xside, board->side ^ 1) << prefix;
        // The side that has just moved must not stand in check, or the side to move could capture
        // the king.
        EXPECT_FALSE(board->inCheck(board->xside)) << prefix;
        board->generateMoves();
        // The board is at the root here, so an end above zero means that at least one move was
        // generated.
        EXPECT_GT(board->endOfPly(), 0) << prefix;
    }
}

// ---------------------------------------------------------------------------
// Piece lists

TEST(PieceLists, RebuildListsAscendingSquares) {
    TestBoard board;
    const PieceList& lists = board->pieceLists;
    // Squares are numbered from a8 = 0 to h1 = 63, so ascending order runs from the a-file to the
    // h-file within a rank. The white pawns are 48 to 55 and the black ones 8 to 15.
    EXPECT_EQ(listOf(lists, WHITE, PAWN), (std::vector<int>{A2, B2, C2, D2, E2, F2, G2, H2}));
    EXPECT_EQ(listOf(lists, BLACK, PAWN), (std::vector<int>{A7, B7, C7, D7, E7, F7, G7, H7}));
    EXPECT_EQ(listOf(lists, WHITE, KNIGHT), (std::vector<int>{B1, G1}));
    EXPECT_EQ(listOf(lists, BLACK, ROOK), (std::vector<int>{A8, H8}));
    EXPECT_EQ(listOf(lists, WHITE, KING), (std::vector<int>{E1}));
    EXPECT_EQ(listOf(lists, BLACK, QUEEN), (std::vector<int>{D8}));
}

// Selects which PieceList call a row makes, so that one test body serves all three operations.
enum class ListOp { Add, Remove, Relocate };

struct ListCase {
    const char* name;
    std::vector<int> before;
    ListOp op;
    // The square to add or remove, or the one a Relocate starts from.
    int square;
    // The other rows carry 0 here; that is also the number of a8, but the value is never read for
    // them.
    int newSquare;  // Relocate only
    std::vector<int> after;
};

class PieceListOperation : public testing::TestWithParam<ListCase> {};

// Despite its name, the test compares the exact slot order, which remove may change. Move
// generation and unmaking can depend on slots, so a vector comparison is used instead of a
// comparison of sets.
TEST_P(PieceListOperation, KeepsTheOrder) {
    const ListCase& c = GetParam();
    PieceList lists;
    // add appends, so the slots are filled in the order the row writes them, not in order of
    // square number.
    for (int sq : c.before) lists.add(BLACK, KNIGHT, sq);
    lists.add(WHITE, KNIGHT, C3);  // a neighbouring list that must stay as it is
    switch (c.op) {
        case ListOp::Add: lists.add(BLACK, KNIGHT, c.square); break;
        case ListOp::Remove: lists.remove(BLACK, KNIGHT, c.square); break;
        case ListOp::Relocate: lists.relocate(BLACK, KNIGHT, c.square, c.newSquare); break;
    }
    EXPECT_EQ(listOf(lists, BLACK, KNIGHT), c.after);
    // The lists of all colours and kinds live in one PieceList, so a write that strays from the
    // black knights' list could show up in this one.
    EXPECT_EQ(listOf(lists, WHITE, KNIGHT), std::vector<int>{C3});
}

// remove fills the gap with the last entry: taking B8 from {B8, G8, F6} moves F6 into slot 0 and
// gives {F6, G8}. When the removed square is the last entry only the count drops, and a square
// that is not in the list changes nothing. relocate overwrites the slot in place, so the other
// entries keep their positions.
const ListCase LIST_CASES[] = {
    {"AddAppends", {G8, B8}, ListOp::Add, A1, 0, {G8, B8, A1}},
    {"RemoveFirstOfThreeMovesLastForward", {B8, G8, F6}, ListOp::Remove, B8, 0, {F6, G8}},
    {"RemoveMiddle", {B8, G8, F6}, ListOp::Remove, G8, 0, {B8, F6}},
    {"RemoveLastOnlyShortens", {B8, G8, F6}, ListOp::Remove, F6, 0, {B8, G8}},
    {"RemoveAbsentSquare", {B8, G8}, ListOp::Remove, C6, 0, {B8, G8}},
    {"RemoveFromEmptyList", {}, ListOp::Remove, C6, 0, {}},
    {"RelocateKeepsThePlace", {B8, G8, F6}, ListOp::Relocate, B8, C6, {C6, G8, F6}},
    {"RelocateTheLast", {B8, G8, F6}, ListOp::Relocate, F6, E4, {B8, G8, E4}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PieceListOperation, testing::ValuesIn(LIST_CASES), rowName<ListCase>);

// The first remove brings the count to zero but leaves h8 written in slot 0. The second therefore
// meets an old entry that still names the square it looks for, and must neither take the count
// below zero nor touch the slot.
TEST(PieceLists, RemovingFromAnEmptyListLeavesTheStaleSlotsAlone) {
    PieceList lists;
    lists.add(BLACK, ROOK, H8);
    lists.remove(BLACK, ROOK, H8);
    lists.remove(BLACK, ROOK, H8);
    EXPECT_EQ(lists.countOf(BLACK, ROOK), 0);
    EXPECT_EQ(lists.squareAt(BLACK, ROOK, 0), H8);
}

TEST(PieceLists, RebuildRestoresAscendingOrderAfterIncrementalChanges) {
    TestBoard board;
    PieceList& lists = board->pieceLists;
    // Take the a2 pawn off the board: h2 moves into its slot.
    lists.remove(WHITE, PAWN, A2);
    // PieceList knows nothing of the squares, so they are cleared by hand to match the removal.
    board->color[A2] = board->piece[A2] = EMPTY;
    EXPECT_EQ(listOf(lists, WHITE, PAWN), (std::vector<int>{H2, B2, C2, D2, E2, F2, G2}));
    EXPECT_FALSE(board->isConsistent());  // the pawn key still has the a2 pawn
    // Rebuilds the lists and the other derived values from the squares. The h2 pawn, which had
    // moved into slot 0, returns to the end because the squares are read in ascending order.
    board->placementChanged();
    EXPECT_EQ(listOf(lists, WHITE, PAWN), (std::vector<int>{B2, C2, D2, E2, F2, G2, H2}));
    EXPECT_TRUE(board->isConsistent());
}

// ---------------------------------------------------------------------------
// The invariant check

// White to move with every right and the en-passant square d6 after d7-d5.
constexpr std::string_view CHECKED_POSITION = "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1";

// A piece put on or lifted off the board with everything kept from the
// squares (lists, key, sums, occupied sets) recomputed, so that only the one
// fact a case breaks is wrong.
void put(Board& board, int colour, int kind, int sq) {
    // The squares are written first because placementChanged derives everything else from them.
    // Side to move, castling rights and en-passant square are not touched, which is how a case can
    // leave a right or an en-passant square without the piece it needs.
    board.color[sq] = colour;
    board.piece[sq] = kind;
    board.placementChanged();
}

void lift(Board& board, int sq) {
    board.color[sq] = board.piece[sq] = EMPTY;
    board.placementChanged();
}

void shift(Board& board, int from, int to) {
    // Both values are read before lift, which overwrites them with EMPTY. A piece already standing
    // on the target square would be replaced by put.
    const int colour = board.color[from], kind = board.piece[from];
    lift(board, from);
    put(board, colour, kind, to);
}

struct CorruptionCase {
    const char* name;
    // Lambdas without captures convert to this plain function pointer; each one edits the board in
    // place.
    void (*corrupt)(Board&);
    std::string_view check;  // the check that must fail
};

class Corrupted : public testing::TestWithParam<CorruptionCase> {};

// Breaks one fact on a board known to be consistent and checks that it is reported under the right
// name. The assertions before the change make sure that the en-passant square and all four rights
// were accepted; otherwise the rows that break them would test nothing.
TEST_P(Corrupted, IsRejected) {
    TestBoard board = boardAt(CHECKED_POSITION);
    ASSERT_EQ(board->ep, D6);
    ASSERT_EQ(board->castle, ALL_CASTLING);
    ASSERT_TRUE(board->isConsistent());
    GetParam().corrupt(*board);
    EXPECT_FALSE(board->isConsistent());
    // Some rows break several facts at once. A knight written straight into the squares is missing
    // from the occupied sets as well as from its list, yet "piece lists" is expected, so
    // reordering the checks in brokenInvariant can change these results.
    EXPECT_EQ(board->brokenInvariant(), GetParam().check);
}

// Rows that write fields directly leave the derived values stale, while those using put, lift or
// shift have them recomputed. Companion fields are set so that only the intended rule fails:
// PlyPastTheLeaf raises hply with ply, so ply still does not exceed hply, and NoSideToMove keeps
// xside equal to side ^ 1, so only the value of side is wrong. EnPassantPastTheBoard uses 64 + 19
// = 83, which must be rejected by its range before it is used as an index into the squares.
const CorruptionCase CORRUPTION_CASES[] = {
    // Squares and lists
    {"PieceMissingFromItsList", [](Board& b) { b.color[A3] = WHITE, b.piece[A3] = KNIGHT; }, "piece lists"},
    {"ColourWithoutPiece", [](Board& b) { b.color[A3] = BLACK; }, "squares"},
    {"ListedSquareEmptied", [](Board& b) { b.color[E5] = b.piece[E5] = EMPTY; }, "piece lists"},
    {"ListedSquareHoldsAnotherKind", [](Board& b) { b.piece[E5] = KNIGHT; }, "piece lists"},
    {"SecondWhiteKing", [](Board& b) { put(b, WHITE, KING, A3); }, "kings"},
    {"StaleIndexOfASlot", [](Board& b) { b.pieceLists.indexOf[A1] = 1; }, "piece lists"},
    {"IndexOfAnotherList", [](Board& b) { b.pieceLists.indexOf[E5] = 3; }, "piece lists"},
    {"EmptySquareCountedOccupied", [](Board& b) { b.occupied |= squareBit(A3); }, "occupied squares"},
    {"OccupiedSquareCountedEmpty", [](Board& b) { b.occupied &= ~squareBit(E1); }, "occupied squares"},
    {"SquareOfBothColours", [](Board& b) { b.occupiedBy[BLACK] |= squareBit(E1); }, "occupied squares"},
    {"SquareOfNeitherColour", [](Board& b) { b.occupiedBy[WHITE] &= ~squareBit(E1); }, "occupied squares"},
    // What make and unmake keep up to date
    {"PawnKeyOfAnotherPlacement", [](Board& b) { b.pawnKey ^= 1; }, "pawn key"},
    {"PositionKeyOfAnotherPosition", [](Board& b) { b.key ^= 1; }, "position key"},
    {"MaterialMiscounted", [](Board& b) { b.pieceMaterial[WHITE] += 1; }, "material"},
    {"SquareValuesMiscounted", [](Board& b) { b.pieceSquareSum[BLACK] -= 1; }, "square values"},
    // Castling rights
    {"KingSideRightWithoutItsRook", [](Board& b) { shift(b, H1, G1); }, "castling rights"},
    {"QueenSideRightWithoutItsRook", [](Board& b) { shift(b, A8, B8); }, "castling rights"},
    {"RightsWithoutTheKing", [](Board& b) { shift(b, E1, F1); }, "castling rights"},
    {"RookOfTheOtherColour", [](Board& b) { lift(b, H8), put(b, WHITE, ROOK, H8); }, "castling rights"},
    {"UnknownRightBit", [](Board& b) { b.castle |= 16; }, "castling rights"},
    // En passant
    {"EnPassantOnTheWrongRank", [](Board& b) { b.ep = D3; }, "en-passant square"},
    {"EnPassantForTheOtherSide", [](Board& b) { b.side = BLACK, b.xside = WHITE; }, "en-passant square"},
    {"EnPassantWithoutThePawn", [](Board& b) { lift(b, D5); }, "en-passant square"},
    {"EnPassantSquareOccupied", [](Board& b) { put(b, WHITE, KNIGHT, D6); }, "en-passant square"},
    {"EnPassantOriginOccupied", [](Board& b) { put(b, BLACK, KNIGHT, D7); }, "en-passant square"},
    {"EnPassantPastTheBoard", [](Board& b) { b.ep = 64 + D6; }, "en-passant square"},
    {"EnPassantBelowMinusOne", [](Board& b) { b.ep = -2; }, "en-passant square"},
    // Counters and the side to move
    {"NegativeFiftyMoveClock", [](Board& b) { b.fifty = -1; }, "counters"},
    {"NegativePly", [](Board& b) { b.ply = -1; }, "counters"},
    {"PlyPastTheLeaf", [](Board& b) { b.hply = MAX_PLY, b.ply = MAX_PLY; }, "counters"},
    {"MorePliesThanHistory", [](Board& b) { b.hply = 2, b.ply = 3; }, "counters"},
    {"HistoryPastItsEnd", [](Board& b) { b.hply = HISTORY_SIZE + 1; }, "counters"},
    {"BothSidesToMove", [](Board& b) { b.xside = b.side; }, "side to move"},
    {"NoSideToMove", [](Board& b) { b.side = EMPTY, b.xside = EMPTY ^ 1; }, "side to move"},
};

INSTANTIATE_TEST_SUITE_P(Boards, Corrupted, testing::ValuesIn(CORRUPTION_CASES), rowName<CorruptionCase>);

// What the check accepts at its edges: the deepest line on the longest game,
// a fifty-move clock past any draw, no en-passant square, no rights.
TEST(InvariantCheck, AcceptsTheEdgesOfWhatPlayCanReach) {
    TestBoard board = boardAt(CHECKED_POSITION);
    // The limit itself is allowed; the row HistoryPastItsEnd shows that one more is not. In the
    // same way LEAF_PLY is accepted for ply while MAX_PLY is rejected.
    board->hply = HISTORY_SIZE;
    board->ply = LEAF_PLY;
    board->fifty = 100000;
    EXPECT_TRUE(board->isConsistent());
    board->ep = -1;
    board->castle = 0;
    // keyFromScratch only returns the key, so it has to be stored; with the old key the final
    // check would fail.
    board->key = board->keyFromScratch();  // the rights are part of the key
    EXPECT_TRUE(board->isConsistent());
}

// ---------------------------------------------------------------------------
// Geometry

// A list up to its -1. A list whose -1 does not come within its slots ends
// in 64, which no expected list contains.
template <class Entry>
std::vector<int> entries(const Entry* list, int slots) {
    std::vector<int> squares;
    // slots bounds the reading when a terminator is missing. Callers pass 8 for a ray, which has
    // at most 7 squares and its -1, and 9 for knight and king steps, which have at most 8 squares
    // and their -1.
    for (int i = 0; i < slots; ++i) {
        if (list[i] < 0) return squares;
        squares.push_back(list[i]);
    }
    squares.push_back(64);
    return squares;
}

// Holds lists already copied out of the tables, so the test body only has to compare two vectors.
struct GeometryCase {
    const char* name;
    std::vector<int> listed;
    std::vector<int> expected;
};

class GeometryList : public testing::TestWithParam<GeometryCase> {};

// Vector equality also compares order, so a table that holds the right squares in another sequence
// fails.
TEST_P(GeometryList, MatchesTheBoard) { EXPECT_EQ(GetParam().listed, GetParam().expected); }

// entries reads the geometry tables while this array is being initialised, before main runs, so
// they must be filled by then. The ray directions are numbered 0 to 3: diagonals toward h1, a1, a8
// and h8; straight lines down the board, up the board, toward the a-file and toward the h-file. A
// ray that starts at the edge it points to is empty.
const GeometryCase GEOMETRY_CASES[] = {
    {"A8DiagonalTowardH1", entries(geometry.diagonalRays[A8][0], 8), {B7, C6, D5, E4, F3, G2, H1}},
    {"A8DiagonalTowardA1", entries(geometry.diagonalRays[A8][1], 8), {}},
    {"A8DiagonalTowardA8", entries(geometry.diagonalRays[A8][2], 8), {}},
    {"A8DiagonalTowardH8", entries(geometry.diagonalRays[A8][3], 8), {}},
    {"A8FileDown", entries(geometry.straightRays[A8][0], 8), {A7, A6, A5, A4, A3, A2, A1}},
    {"A8FileUp", entries(geometry.straightRays[A8][1], 8), {}},
    {"A8RankTowardA", entries(geometry.straightRays[A8][2], 8), {}},
    {"A8RankTowardH", entries(geometry.straightRays[A8][3], 8), {B8, C8, D8, E8, F8, G8, H8}},
    {"A8Knight", entries(geometry.knightSteps[A8], 9), {C7, B6}},
    {"A8King", entries(geometry.kingSteps[A8], 9), {B8, A7, B7}},
    {"D5Knight", entries(geometry.knightSteps[D5], 9), {F4, E3, B6, C7, F6, E7, B4, C3}},
    {"D5King", entries(geometry.kingSteps[D5], 9), {E5, C5, D4, D6, E4, C6, C4, E6}},
    {"E1Knight", entries(geometry.knightSteps[E1], 9), {C2, D3, G2, F3}},
    {"E1King", entries(geometry.kingSteps[E1], 9), {F1, D1, E2, D2, F2}},
    {"E1RankTowardA", entries(geometry.straightRays[E1][2], 8), {D1, C1, B1, A1}},
    {"E1RankTowardH", entries(geometry.straightRays[E1][3], 8), {F1, G1, H1}},
    {"H1DiagonalTowardA8", entries(geometry.diagonalRays[H1][2], 8), {G2, F3, E4, D5, C6, B7, A8}},
    {"H8RankTowardH", entries(geometry.straightRays[H8][3], 8), {}},
    {"A4DiagonalTowardA8Side", entries(geometry.diagonalRays[A4][2], 8), {}},
    {"H4DiagonalTowardH1Side", entries(geometry.diagonalRays[H4][0], 8), {}},
};

INSTANTIATE_TEST_SUITE_P(Examples, GeometryList, testing::ValuesIn(GEOMETRY_CASES), rowName<GeometryCase>);

// Every step of every list moves by the expected rank and file distance, so
// no list wraps around an edge, and every ray runs all the way to the edge.
TEST(Geometry, ListsNeverWrapAndRaysReachTheEdge) {
    // Walks one ray and compares each square with the one before it, not with the origin, so a
    // skipped square shows as well as a wrap. Going from h8 (7) to a7 (8) adds only 1 to the
    // number, but the file changes by -7 instead of +1.
    const auto checkRay = [](int origin, const auto* list, int rowStep, int fileStep) {
        int previous = origin;
        for (int t : entries(list, 8)) {
            EXPECT_EQ(rowOf(t) - rowOf(previous), rowStep) << origin << " to " << t;
            EXPECT_EQ(fileOf(t) - fileOf(previous), fileStep) << origin << " to " << t;
            previous = t;
        }
        // The square one step beyond the last must lie off the board, otherwise the ray ended too
        // soon. For an empty ray previous is still the origin, so the same test shows that the ray
        // had to be empty.
        const int row = rowOf(previous) + rowStep, file = fileOf(previous) + fileStep;
        EXPECT_FALSE(row >= 0 && row < 8 && file >= 0 && file < 8) << "ray from " << origin << " stops early";
    };
    // Rows must follow the direction numbers of diagonalRays, and those of STRAIGHT the numbers of
    // straightRays. Row numbers grow toward rank 1, so {1, 1} leads from a8 to b7, toward h1.
    constexpr int DIAGONAL[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};  // row step, file step
    constexpr int STRAIGHT[4][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    for (int sq = 0; sq < 64; ++sq) {
        for (int d = 0; d < 4; ++d) {
            checkRay(sq, geometry.diagonalRays[sq][d], DIAGONAL[d][0], DIAGONAL[d][1]);
            checkRay(sq, geometry.straightRays[sq][d], STRAIGHT[d][0], STRAIGHT[d][1]);
        }
        for (int t : entries(geometry.knightSteps[sq], 9)) {
            // A step that wrapped would show as a large file distance: 7 + 10 = 17 leads from h8
            // to b6, which is 2 rows but 6 files away.
            const int rows = std::abs(rowOf(t) - rowOf(sq)), files = std::abs(fileOf(t) - fileOf(sq));
            EXPECT_TRUE((rows == 1 && files == 2) || (rows == 2 && files == 1)) << sq << " to " << t;
        }
        for (int t : entries(geometry.kingSteps[sq], 9)) {
            // A distance of zero in both directions would pass here; ReachTablesAgreeWithTheLists
            // rules out a list that contains its own square.
            EXPECT_LE(std::abs(rowOf(t) - rowOf(sq)), 1) << sq << " to " << t;
            EXPECT_LE(std::abs(fileOf(t) - fileOf(sq)), 1) << sq << " to " << t;
        }
    }
    // The loop above would also accept lists with squares missing, so the lengths are pinned for a
    // corner and for a central square.
    EXPECT_EQ(entries(geometry.knightSteps[H1], 9).size(), 2u);
    EXPECT_EQ(entries(geometry.kingSteps[H1], 9).size(), 3u);
    EXPECT_EQ(entries(geometry.knightSteps[E4], 9).size(), 8u);
}

TEST(Geometry, ReachTablesAgreeWithTheLists) {
    EXPECT_TRUE(geometry.diagonalReach[A8][H1]);
    EXPECT_FALSE(geometry.diagonalReach[A8][G1]);
    EXPECT_TRUE(geometry.knightReach[A8][C7]);
    EXPECT_TRUE(geometry.kingReach[A8][B7]);
    // Marks the squares named by the lists of a, then compares all 64 targets, so a reach entry
    // that is wrongly set fails just like one that is missing.
    for (int a = 0; a < 64; ++a) {
        // One slot more for the marker of a list without its -1.
        bool diagonal[65] = {}, knight[65] = {}, king[65] = {};
        // The four rays are merged because diagonalReach keeps no direction. It describes an empty
        // board: a8 reaches h1 whatever stands between.
        for (int d = 0; d < 4; ++d)
            for (int t : entries(geometry.diagonalRays[a][d], 8)) diagonal[t] = true;
        for (int t : entries(geometry.knightSteps[a], 9)) knight[t] = true;
        for (int t : entries(geometry.kingSteps[a], 9)) king[t] = true;
        for (int b = 0; b < 64; ++b) {
            EXPECT_EQ(geometry.diagonalReach[a][b], diagonal[b]) << a << "-" << b;
            EXPECT_EQ(geometry.knightReach[a][b], knight[b]) << a << "-" << b;
            EXPECT_EQ(geometry.kingReach[a][b], king[b]) << a << "-" << b;
        }
        // No square reaches itself. Since the tables were just found equal to these marks, this
        // holds for them too.
        EXPECT_FALSE(diagonal[a] || knight[a] || king[a]);
    }
}

TEST(Geometry, MailboxAndSquareColours) {
    // The mailbox is 12 cells wide with a border two cells deep, so a square's cell is 26 + 12 *
    // row + file: a8 is 26, a7 is 38 and h1 is 26 + 84 + 7 = 117.
    EXPECT_EQ(mailbox64[A8], 26);
    EXPECT_EQ(mailbox64[H8], 33);
    EXPECT_EQ(mailbox64[A7], 38);
    EXPECT_EQ(mailbox64[A1], 110);
    EXPECT_EQ(mailbox64[H1], 117);
    int border = 0;
    for (int cell = 0; cell < 144; ++cell) border += mailbox[cell] == -1;
    EXPECT_EQ(border, 144 - 64);
    // Each square must lead to its cell and back. With 80 border cells counted above, the
    // remaining 64 are exactly the squares, each used once.
    for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(mailbox[mailbox64[sq]], sq);
    // The value is the parity of row plus file, so light squares are 0: a8 is 0 + 0, e4 is 4 + 4
    // and h1 is 7 + 7, while a1 is 7 + 0 and gives 1.
    EXPECT_EQ(squareColor[A8], 0);
    EXPECT_EQ(squareColor[A1], 1);
    EXPECT_EQ(squareColor[H1], 0);
    EXPECT_EQ(squareColor[H8], 1);
    EXPECT_EQ(squareColor[E4], 0);
}

// ---------------------------------------------------------------------------
// Attacks

struct AttackCase {
    const char* name;
    std::string_view text;
    // The attacking side. It is independent of the side to move: the rows that ask about Black
    // also have White to move.
    int byColour;
    // The target may be empty or hold a piece of either colour; a piece of the attacker's own
    // colour counts as attacked when it is defended.
    int square;
    bool attacked;
};

class IsAttacked : public testing::TestWithParam<AttackCase> {};

TEST_P(IsAttacked, Answers) {
    const AttackCase& c = GetParam();
    TestBoard board;
    // Stops the row if the text is refused, since the board would then hold the initial position
    // and the answer would belong to that.
    ASSERT_TRUE(setUp(*board, c.text));
    EXPECT_EQ(board->isAttacked(c.byColour, c.square), c.attacked);
}

// The wrap rows use targets that plain square arithmetic would reach across an edge. A white pawn
// captures at -7 and -9: from a2 (48) that is b3 (41), but also h4 (39), and from h2 (55) it is g3
// (46), but also a2 (48). Likewise a knight on h3 (47) plus 10 lands on b1 (57), and a king on h4
// (39) plus 1 on a3 (40).
const AttackCase ATTACK_CASES[] = {
    {"RookAlongEmptyRank", "7k/8/8/8/8/8/8/R6K w - - 0 1", WHITE, B1, true},
    {"RookToFarEndOfRank", "7k/8/8/8/8/8/8/R6K w - - 0 1", WHITE, F1, true},
    {"RookOnOwnPieceItDefends", "7k/8/8/8/8/8/8/RN5K w - - 0 1", WHITE, B1, true},
    {"RookBlockedByOwnPiece", "7k/8/8/8/8/8/8/RN5K w - - 0 1", WHITE, C1, false},
    {"RookOnEnemyPiece", "7k/8/8/8/8/8/8/Rn5K w - - 0 1", WHITE, B1, true},
    {"RookBlockedByEnemyPiece", "7k/8/8/8/8/8/8/Rn5K w - - 0 1", WHITE, C1, false},
    {"RookUpTheFile", "7k/8/8/8/8/8/8/R6K w - - 0 1", WHITE, A8, true},
    {"RookNotDiagonally", "7k/8/8/8/8/8/8/R6K w - - 0 1", WHITE, B2, false},
    {"QueenAlongDiagonal", "7k/8/8/8/8/8/8/3Q3K w - - 0 1", WHITE, H5, true},
    {"QueenDiagonalBlockedByPawn", "7k/8/8/8/8/8/4P3/3Q3K w - - 0 1", WHITE, H5, false},
    {"QueenAlongFile", "7k/8/8/8/8/8/8/3Q3K w - - 0 1", WHITE, D8, true},
    {"QueenNotAKnightStepAway", "7k/8/8/8/8/8/8/3Q3K w - - 0 1", WHITE, E3, false},
    {"BishopAlongDiagonal", "7k/8/8/8/8/8/8/2B4K w - - 0 1", WHITE, H6, true},
    {"BishopBlockedHalfway", "7k/8/8/8/5p2/8/8/2B4K w - - 0 1", WHITE, G5, false},
    {"BishopNotAlongFile", "7k/8/8/8/8/8/8/2B4K w - - 0 1", WHITE, C2, false},
    {"BishopDoesNotWrapFromHFile", "k7/8/8/8/7B/8/8/4K3 w - - 0 1", WHITE, A2, false},
    {"RookBehindOwnPawnBlocked", "7k/3p4/8/8/8/8/3P4/3R3K w - - 0 1", WHITE, D7, false},
    {"RookBehindOwnQueenQueenAttacks", "7k/3p4/8/8/8/8/3Q4/3R3K w - - 0 1", WHITE, D7, true},
    {"WhitePawnA2AttacksB3", "7k/8/8/8/8/8/P7/7K w - - 0 1", WHITE, B3, true},
    {"WhitePawnA2NotA3", "7k/8/8/8/8/8/P7/7K w - - 0 1", WHITE, A3, false},
    {"WhitePawnA2DoesNotWrapToH4", "7k/8/8/8/8/8/P7/7K w - - 0 1", WHITE, H4, false},
    {"WhitePawnH2AttacksG3", "k7/8/8/8/8/8/7P/4K3 w - - 0 1", WHITE, G3, true},
    {"WhitePawnH2DoesNotWrapToA2", "k7/8/8/8/8/8/7P/4K3 w - - 0 1", WHITE, A2, false},
    {"WhitePawnNotBackward", "k7/8/8/8/4P3/8/8/K7 w - - 0 1", WHITE, D3, false},
    {"BlackPawnA7AttacksB6", "7k/p7/8/8/8/8/8/7K w - - 0 1", BLACK, B6, true},
    {"BlackPawnA7NotA6", "7k/p7/8/8/8/8/8/7K w - - 0 1", BLACK, A6, false},
    {"BlackPawnA7NotB8", "7k/p7/8/8/8/8/8/7K w - - 0 1", BLACK, B8, false},
    {"BlackPawnA7DoesNotWrapToH7", "4k3/p7/8/8/8/8/8/4K3 w - - 0 1", BLACK, H7, false},
    {"BlackPawnH7DoesNotWrapToA5", "4k3/7p/8/8/8/8/8/4K3 w - - 0 1", BLACK, A5, false},
    {"PawnNotStraightAhead", "7k/8/8/4p3/4P3/8/8/7K w - - 0 1", WHITE, E5, false},
    {"NoEnPassantAttack", "7k/8/8/3pP3/8/8/8/7K w - d6 0 1", WHITE, D5, false},
    {"KnightStep", "7k/8/8/8/8/8/8/1N5K w - - 0 1", WHITE, C3, true},
    {"KnightNotAdjacent", "7k/8/8/8/8/8/8/1N5K w - - 0 1", WHITE, B2, false},
    {"KnightDoesNotWrap", "k7/8/8/8/8/7N/8/4K3 w - - 0 1", WHITE, B1, false},
    {"KingNeighbour", "7k/8/8/8/8/8/8/4K3 w - - 0 1", WHITE, D2, true},
    {"KingNotTwoAway", "7k/8/8/8/8/8/8/4K3 w - - 0 1", WHITE, E3, false},
    {"KingDoesNotWrap", "k7/8/8/8/7K/8/8/8 w - - 0 1", WHITE, A3, false},
    {"DefendedPiece", "7k/8/8/8/8/2N5/1P6/7K w - - 0 1", WHITE, C3, true},
    {"UndefendedPiece", "7k/8/8/8/8/2N5/8/7K w - - 0 1", WHITE, C3, false},
    {"OccupantPlaysNoPart", "7k/8/8/8/8/2n5/1P6/7K w - - 0 1", WHITE, C3, true},
    {"BlackQueenAlongDiagonal", "k7/8/8/8/7q/8/8/4K3 w - - 0 1", BLACK, E1, true},
};

INSTANTIATE_TEST_SUITE_P(Examples, IsAttacked, testing::ValuesIn(ATTACK_CASES), rowName<AttackCase>);

TEST(InCheck, StartPositionAndFoolsMate) {
    TestBoard board;
    EXPECT_FALSE(board->inCheck(WHITE));
    EXPECT_FALSE(board->inCheck(BLACK));
    // After 1. f3 e5 2. g4 Qh4.
    ASSERT_TRUE(setUp(*board, "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"));
    // The f- and g-pawns have left the second rank, so the queen's diagonal h4, g3, f2, e1 is
    // open. The text is accepted because the side in check is the one to move.
    EXPECT_TRUE(board->inCheck(WHITE));
    EXPECT_FALSE(board->inCheck(BLACK));
}

}  // namespace
}  // namespace kestrova
