// Chess960: leaf counts of positions that cover every castling case against
// counts worked out elsewhere, the castling rights as the rooks' files decide
// them, and the UCI side in both variants: castling in both notations,
// perft, refused positions and the variant switched during a game.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/notation.h"
#include "board/perft.h"
#include "eval/evaluate.h"
#include "tests/fixture.h"
#include "tests/snapshot.h"
#include "tests/uci_session.h"

namespace kestrova {
namespace {

constexpr const char* CHESS960 = "setoption name UCI_Chess960 value true";

// A Chess960 position as UCI sets one up: the text read, then its castling
// field read with the rooks' files.
TestBoard chess960BoardAt(std::string_view fen) {
    TestBoard board = boardAt(fen);
    const std::size_t side = fen.find(' ');
    const std::size_t field = fen.find(' ', side + 1) + 1;
    EXPECT_EQ(board->setChess960Castling(fen.substr(field, fen.find(' ', field) - field)), "") << fen;
    return board;
}

struct Chess960PerftCase {
    const char* name;
    std::string_view text;
    int depth;
    std::int64_t leaves;
};

class Chess960Perft : public testing::TestWithParam<Chess960PerftCase> {};

TEST_P(Chess960Perft, CountsTheLegalTree) {
    const Chess960PerftCase& c = GetParam();
    TestBoard board = chess960BoardAt(c.text);
    const Snapshot before = snapshotOf(*board, ListOrder::AsSets);
    EXPECT_EQ(perft(*board, c.depth), c.leaves);
    EXPECT_EQ(snapshotOf(*board, ListOrder::AsSets), before);
    EXPECT_TRUE(board->isConsistent()) << board->brokenInvariant();
}

// The first three are published Chess960 perft positions; the rest were
// counted by an independent move generator.
const Chess960PerftCase CHESS960_PERFT_CASES[] = {
    {"PublishedHFhf", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 3, 12189},
    {"PublishedHEhe", "2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", 3, 18002},
    // King f1 and rook g1 castle by changing places.
    {"PublishedKingAndRookChangePlaces", "b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", 4, 273318},
    // King g1: castling short the king stays where it is; long it goes to c1.
    {"KingStaysWhite", "1r4kr/8/8/8/8/8/8/1R4KR w BHbh - 0 1", 4, 237166},
    {"KingStaysBlack", "1r4kr/8/8/8/8/8/8/1R4KR b BHbh - 0 1", 4, 237166},
    {"ChangePlacesWhite", "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", 4, 5689},
    {"ChangePlacesBlack", "5kr1/8/8/8/8/8/8/4K3 b g - 0 1", 4, 5689},
    // Rooks on d1 and f1 already stand on their targets.
    {"RooksStay", "4k3/8/8/8/8/8/8/3RKR2 w DF - 0 1", 4, 4004},
    // The castling rook on b1 shields the king's target c1 from the rook or
    // queen on a1: castling would leave the king in check.
    {"RookShieldsTheKingStaying", "k7/8/8/8/8/8/8/rRK5 w B - 0 1", 4, 6100},
    {"RookShieldsTheKingsTarget", "k7/8/8/8/8/8/8/qR2K3 w B - 0 1", 4, 27503},
    // King b1 to g1 crosses e1, which the rook on e8 attacks.
    {"LongWayAcrossAnAttack", "4r1k1/8/8/8/8/8/8/1K5R w H - 0 1", 4, 57010},
    // The rooks' squares f1 and c1 are attacked: the king crosses them.
    {"RookSquaresAttacked", "2r1kr2/8/8/8/8/8/8/2R1KR2 w CFcf - 0 1", 4, 184478},
    // KQkq as X-FEN: the outermost rooks, beside the king on the a-side.
    {"OutermostRooks", "rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 b KQkq - 0 1", 3, 13446},
};

std::string chess960CaseName(const testing::TestParamInfo<Chess960PerftCase>& row) {
    return std::string(row.param.name) + "Depth" + std::to_string(row.param.depth);
}

INSTANTIATE_TEST_SUITE_P(Positions, Chess960Perft, testing::ValuesIn(CHESS960_PERFT_CASES), chess960CaseName);

// Each castling move of a position, played and taken back: the king and rook
// where the rules put them, the rights of that colour gone, and the board as
// it was afterwards.
TEST(Chess960Castling, PutsKingAndRookOnTheirTargetsAndTakesBackExactly) {
    struct Case {
        std::string_view fen;
        std::string_view move;  // king takes rook
        int king, rook;         // where they end
    };
    const Case cases[] = {
        {"1r4kr/8/8/8/8/8/8/1R4KR w BHbh - 0 1", "g1h1", G1, F1},
        {"1r4kr/8/8/8/8/8/8/1R4KR w BHbh - 0 1", "g1b1", C1, D1},
        {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", G1, F1},
        {"4k3/8/8/8/8/8/8/3RKR2 w DF - 0 1", "e1d1", C1, D1},
        {"1r4kr/8/8/8/8/8/8/1R4KR b BHbh - 0 1", "g8b8", C8, D8},
    };
    for (const Case& c : cases) {
        TestBoard board = chess960BoardAt(c.fen);
        const Snapshot before = snapshotOf(*board, ListOrder::Exact);
        const int colour = board->side;
        board->generateMoves();
        const int index = findMove(*board, c.move, CastlingText::KING_TAKES_ROOK);
        ASSERT_GE(index, 0) << c.move;
        ASSERT_TRUE(board->makeMove(board->moveStack[index])) << c.move;
        EXPECT_EQ(board->piece[c.king], KING) << c.move;
        EXPECT_EQ(board->piece[c.rook], ROOK) << c.move;
        EXPECT_EQ(board->color[c.king], colour) << c.move;
        EXPECT_EQ(board->color[c.rook], colour) << c.move;
        EXPECT_EQ(board->castle & (colour == WHITE ? 3 : 12), 0) << c.move;
        EXPECT_TRUE(board->isConsistent()) << c.move << ": " << board->brokenInvariant();
        board->unmakeMove();
        EXPECT_EQ(snapshotOf(*board, ListOrder::Exact), before) << c.move;
    }
}

// A right goes with its own rook: moving the other rook, or a rook that
// castles with nothing, leaves it; moving or losing its rook clears it.
TEST(Chess960Castling, RightsFollowTheRooksFiles) {
    struct Case {
        std::string_view fen;
        std::vector<std::string_view> moves;
        int rights;
    };
    const Case cases[] = {
        // The rook on c1 has no right; the one on b1 castles long.
        {"1rr1k1r1/8/8/8/8/8/8/1RR1K1R1 w GBgb - 0 1", {"c1c2"}, ALL_CASTLING},
        {"1rr1k1r1/8/8/8/8/8/8/1RR1K1R1 w GBgb - 0 1", {"b1a1"}, ALL_CASTLING & ~WHITE_QUEEN_SIDE},
        {"1rr1k1r1/8/8/8/8/8/8/1RR1K1R1 w GBgb - 0 1", {"g1g8"}, WHITE_QUEEN_SIDE | BLACK_QUEEN_SIDE},
        {"1rr1k1r1/8/8/8/8/8/8/1RR1K1R1 w GBgb - 0 1", {"e1d1"}, BLACK_KING_SIDE | BLACK_QUEEN_SIDE},
    };
    for (const Case& c : cases) {
        TestBoard board = chess960BoardAt(c.fen);
        for (const std::string_view move : c.moves) {
            board->generateMoves();
            const int index = findMove(*board, move);
            ASSERT_GE(index, 0) << move;
            ASSERT_TRUE(board->playGameMove(board->moveStack[index])) << move;
        }
        EXPECT_EQ(board->castle, c.rights) << c.moves.back();
    }
}

// King g1 shuts the lone rook h1 in (-20), unless the two may still castle,
// which Chess960 allows from there; the castling terms are the same for
// both (one right is not the pair the penalty needs, and no black pieces).
TEST(Chess960Evaluation, ARookThatMayStillCastleIsNotTrapped) {
    EXPECT_EQ(evaluate(*boardAt("4k3/5ppp/8/8/8/8/5PPP/1N1Q2KR w - - 0 1")), 1810);
    EXPECT_EQ(evaluate(*chess960BoardAt("4k3/5ppp/8/8/8/8/5PPP/1N1Q2KR w H - 0 1")), 1830);
}

// The UCI side: the option, perft in the form of perft debuggers, castling in
// the notation of each variant in both directions.
TEST(Chess960Uci, CastlingIsKingTakesRookInChess960AndTheKingsMoveInStandardChess) {
    const std::string kingSide = "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1";
    struct Case {
        std::vector<std::string> lines;
        std::string output;
    };
    const Case cases[] = {
        // Standard chess: e1g1 castles, e1h1 is no move.
        {{kingSide + " moves e1g1", "go perft 1"}, "e8d8: 1\ne8e7: 1\ne8d7: 1\n\nNodes searched: 3\n"},
        {{kingSide + " moves e1h1"},
         "info string position refused: the move e1h1 is not legal here; the position stays as it was\n"},
        // Chess960: e1h1 castles, e1g1 is no move.
        {{CHESS960, kingSide + " moves e1h1", "go perft 1"}, "e8d8: 1\ne8e7: 1\ne8d7: 1\n\nNodes searched: 3\n"},
        {{CHESS960, kingSide + " moves e1g1"},
         "info string position refused: the move e1g1 is not legal here; the position stays as it was\n"},
        // The search names castling in the variant's notation, in its line
        // and its move.
        {{CHESS960, "position fen 1r4kr/8/8/8/8/8/8/1R4KR w BHbh - 0 1", "go depth 1 searchmoves g1b1"},
         "info depth 1 seldepth 3 score cp 2 nodes 4 nps _ hashfull 0 time _ pv g1b1\nbestmove g1b1\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = c.lines;
        lines.push_back("quit");
        const bool searches = c.lines.back().starts_with("go depth");
        EXPECT_EQ(withoutTimes(searches ? answeredUciSession(lines) : uciSession(lines)), c.output) << c.lines.back();
    }
}

TEST(Chess960Uci, PerftDividesByRootMoveInEitherVariant) {
    const std::string standard = uciSession({"position startpos moves e2e4", "go perft 2", "quit"});
    EXPECT_TRUE(standard.starts_with("a7a6: 30\n")) << standard;
    EXPECT_TRUE(standard.ends_with("\ng8f6: 30\n\nNodes searched: 600\n")) << standard;
    const std::string chess960 =
        uciSession({CHESS960, "position fen 4k3/8/8/8/8/8/8/3RKR2 w DF - 0 1", "go perft 2", "quit"});
    EXPECT_NE(chess960.find("\ne1f1: 1\ne1d1: 1\n\nNodes searched: 40\n"), std::string::npos) << chess960;

    for (const std::string bad : {"go perft", "go perft 0", "go perft two", "go perft 64"})
        EXPECT_EQ(uciSession({bad, "quit"}), "info string go perft needs a depth from 1 to 63, and is passed over\n")
            << bad;
    EXPECT_EQ(uciSession({"go perft 1 depth 2", "quit"}).substr(0, 65),
              "info string go perft takes a depth alone: depth 2 is passed over\n");
}

// Rights that cannot hold are refused whole: the position before stands.
TEST(Chess960Uci, ImpossibleCastlingRightsAreRefused) {
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"1r4kr/8/8/8/8/8/8/1R4KR w C - 0 1", "the castling right C needs a white rook on c1"},
        {"1r4kr/8/8/8/8/8/8/1R4KR w c - 0 1", "the castling right c needs a black rook on c8"},
        {"1r4kr/8/8/8/8/8/8/1R4KR w BA - 0 1", "the castling right A needs a white rook on a1"},
        {"1r4kr/8/8/8/8/8/8/1R4KR w BQ - 0 1", "the castling field gives white two rights on the queen's side"},
        {"1r4kr/8/8/8/8/8/6K1/1R5R w H - 0 1", "the castling right H needs the white king on its first rank"},
        {"1r4kr/8/8/8/8/8/8/1R4K1 w K - 0 1",
         "the castling right K needs a white rook between its king and the h-file"},
        {"1r4kr/8/8/8/8/8/8/6KR w Q - 0 1", "the castling right Q needs a white rook between its king and the a-file"},
        {"1r4kr/8/8/8/8/8/8/1R4KR w X - 0 1", "the castling field X is wrong"},
        {"1r4kr/8/8/8/8/8/8/1R4KR w HHhh - 0 1", "the castling field gives white two rights on the king's side"},
    };
    const std::vector<std::string> before = {CHESS960, "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1"};
    for (const auto& [fen, reason] : refused) {
        std::vector<std::string> lines = before;
        lines.insert(lines.end(), {"position fen " + fen, "go perft 1", "quit"});
        EXPECT_EQ(uciSession(lines), "info string position refused: " + reason +
                                         "; the position stays as it was\n"
                                         "h1h2: 1\nh1h3: 1\nh1h4: 1\nh1h5: 1\nh1h6: 1\nh1h7: 1\nh1h8: 1\n"
                                         "h1g1: 1\nh1f1: 1\ne1f1: 1\ne1d1: 1\ne1e2: 1\ne1d2: 1\ne1f2: 1\n"
                                         "e1h1: 1\n\nNodes searched: 15\n")
            << fen;
    }
    // Standard chess reads the rights KQkq only, and drops those without
    // their king and rook at home as it always has.
    EXPECT_EQ(uciSession({"position fen 1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", "quit"}),
              "info string position refused: the castling field HBhb names rooks by their files, which needs "
              "UCI_Chess960; the position stays as it was\n");
}

// Switching the variant reads the position again in the new one; a position
// the new variant cannot read gives way to the initial position.
TEST(Chess960Uci, TheVariantSwitchedDuringAGameLeavesNoPositionHalfRead) {
    const std::string readAgain = uciSession({"position startpos moves e2e4", CHESS960, "go perft 1", "quit"});
    EXPECT_TRUE(readAgain.ends_with("\nNodes searched: 20\n")) << readAgain;
    EXPECT_TRUE(readAgain.starts_with("a7a6: 1\n")) << "e2e4 still played: " << readAgain;

    const std::string startAgain = uciSession({CHESS960, "position fen 1r4kr/8/8/8/8/8/8/1R4KR w BHbh - 0 1 moves g1h1",
                                               "setoption name UCI_Chess960 value false", "go perft 1", "quit"});
    EXPECT_TRUE(startAgain.starts_with(
        "info string the position cannot be read again with UCI_Chess960 false (the castling field BHbh names "
        "rooks by their files, which needs UCI_Chess960): the position is the initial one\na2a3: 1\n"))
        << startAgain;
    EXPECT_TRUE(startAgain.ends_with("\nNodes searched: 20\n")) << startAgain;

    const std::string castledInStandard =
        uciSession({"position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1", CHESS960, "quit"});
    EXPECT_EQ(castledInStandard,
              "info string the position cannot be read again with UCI_Chess960 true (the move e1g1 is not legal "
              "here): the position is the initial one\n");
}

}  // namespace
}  // namespace kestrova
