// Games played through the command loop by a controller that sends the moves:
// the opponent's moves and their error replies, promotions, take-backs, the
// result line after every move, long games, and move texts read back as the
// moves they were written from.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "board/notation.h"
#include "driver/xboard_loop.h"
#include "tests/fixture.h"
#include "tests/transcript.h"
#include "tests/engine_door.h"

namespace kestrova {
namespace {

constexpr const char* WHITE_MATED = "0-1 {White mated}\n";
constexpr const char* BLACK_MATED = "1-0 {Black mated}\n";
constexpr const char* STALEMATE = "1/2-1/2 {Stalemate}\n";
constexpr const char* REPETITION = "1/2-1/2 {Draw by repetition}\n";
constexpr const char* FIFTY_MOVES = "1/2-1/2 {Draw by fifty move rule}\n";
constexpr const char* NO_MATERIAL = "1/2-1/2 {Draw insufficient material}\n";

// One line sent to the engine and everything it writes before reading the next.
struct Exchange {
    std::string line;
    std::string reply;
};

// The command loop driven one line at a time the way its own cycle runs: the
// line is handled, then the engine takes its turn if it is to move. What it
// writes in between is the reply to that line.
struct Controller {
    std::string send(std::string_view line) {
        loop.handleLine(line);
        loop.engineTurn();
        const std::string all = out.str();
        const std::string reply = all.substr(seen);
        seen = all.size();
        return reply;
    }

    void play(const std::vector<Exchange>& script) {
        for (const Exchange& exchange : script)
            EXPECT_EQ(send(exchange.line), exchange.reply) << "after \"" << exchange.line << '"';
    }

    // Lines that must get no reply at all.
    void playSilently(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) EXPECT_EQ(send(line), "") << "after \"" << line << '"';
    }

    std::istringstream in;
    std::ostringstream out;
    std::size_t seen = 0;
    XboardLoop loop{in, out};
};

// The game state a take-back must restore. A capture taken back may reorder
// a piece list, so the lists count as sets.
Snapshot gameState(Controller& c) { return snapshotOf(boardOf(c.loop), ListOrder::AsSets); }

struct GameCase {
    const char* name;
    std::vector<Exchange> script;
};

TEST(GameEnd, ResultLinesAfterTheMoveThatEndsTheGame) {
    const std::vector<GameCase> games = {
        {"fool's mate",
         {{"new", ""}, {"force", ""}, {"f2f3", ""}, {"e7e5", ""}, {"g2g4", ""}, {"d8h4", WHITE_MATED}}},
        {"scholar's mate",
         {{"new", ""}, {"force", ""}, {"e2e4", ""}, {"e7e5", ""}, {"f1c4", ""}, {"b8c6", ""}, {"d1h5", ""},
          {"g8f6", ""}, {"h5f7", BLACK_MATED}}},
        {"stalemate",
         {{"new", ""}, {"force", ""}, {"setboard 7k/5K2/8/6Q1/8/8/8/8 w - - 0 1", ""}, {"g5g6", STALEMATE}}},
        // The starting position stands for the fourth time after the twelfth move.
        {"knight shuffle",
         {{"new", ""}, {"force", ""},
          {"g1f3", ""}, {"g8f6", ""}, {"f3g1", ""}, {"f6g8", ""},
          {"g1f3", ""}, {"g8f6", ""}, {"f3g1", ""}, {"f6g8", ""},
          {"g1f3", ""}, {"g8f6", ""}, {"f3g1", ""}, {"f6g8", REPETITION}}},
        {"capture of the last piece",
         {{"new", ""}, {"force", ""}, {"setboard 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", ""}, {"e1e2", NO_MATERIAL}}},
        // A result line does not stop the game.
        {"play on after mate",
         {{"new", ""}, {"force", ""}, {"f2f3", ""}, {"e7e5", ""}, {"g2g4", ""}, {"d8h4", WHITE_MATED},
          {"undo", ""}, {"d8e7", ""}, {"protover 2", std::string(FEATURES)}}},
    };
    for (const GameCase& game : games) {
        SCOPED_TRACE(game.name);
        Controller().play(game.script);
    }
}

struct MaterialCase {
    const char* position;
    bool drawn;
};

// The white king steps from e1 to d2 and the material is judged after it.
TEST(GameEnd, InsufficientMaterial) {
    const std::vector<MaterialCase> cases = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},      // bare kings
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", true},    // knight
        {"4k1n1/8/8/8/8/8/8/4K3 w - - 0 1", true},    // black knight
        {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},    // bishop
        {"2b1k3/8/8/8/8/8/8/4K3 w - - 0 1", true},    // black bishop
        {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", true},   // bishops on dark squares
        {"2b1k3/8/8/8/8/8/8/2B1K3 w - - 0 1", false}, // bishops on opposite colours
        {"4k3/8/8/8/8/8/8/2B1KN2 w - - 0 1", false},  // knight and bishop
        {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", false}, // two knights
        {"2b1k3/8/8/8/8/8/8/4K1N1 w - - 0 1", false}, // knight against bishop
        {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", false},  // two bishops
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", false},    // pawn
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},    // rook
        {"q3k3/8/8/8/8/8/8/4K3 w - - 0 1", false},    // black queen
    };
    for (const MaterialCase& c : cases) {
        SCOPED_TRACE(c.position);
        Controller().play({{"new", ""},
                           {"force", ""},
                           {std::string("setboard ") + c.position, ""},
                           {"e1d2", c.drawn ? NO_MATERIAL : ""}});
    }
}

std::uint64_t occupiedSquares(const Board& b) {
    std::uint64_t squares = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (b.piece[sq] != EMPTY) squares |= std::uint64_t{1} << sq;
    return squares;
}

using MoveFilter = bool (*)(const Board&, const Move&);

// A controller's quiet game: from the position, again and again the first
// allowed move that captures nothing, moves no pawn, gives no check and leads
// to occupied squares never seen before. No position stands on the board
// twice, so no repetition is ever counted while the fifty-move clock runs.
std::vector<std::string> quietWalk(std::string_view position, int halfMoves, MoveFilter allowed) {
    const TestBoard board = boardAt(position);
    std::set<std::uint64_t> seen = {occupiedSquares(*board)};
    std::vector<std::string> walk;
    for (bool moved = true; moved && static_cast<int>(walk.size()) < halfMoves;) {
        board->ply = 0;
        board->generateMoves();
        moved = false;
        for (int i = 0; i < board->firstMove[1] && !moved; ++i) {
            const Move move = board->moveStack[i];
            if ((move.bits & (CAPTURE | PAWN_MOVE)) || !allowed(*board, move) || !board->makeMove(move)) continue;
            moved = !board->inCheck(board->side) && seen.insert(occupiedSquares(*board)).second;
            if (moved)
                walk.push_back(toText(move));
            else
                board->unmakeMove();
        }
    }
    return walk;
}

// Black to move; white keeps Re1-e8 mate in hand. Its king and knight wander
// on f1-h5 while the black knight goes back and forth on a1-c4: every white
// move makes a new position, and nothing comes near the e-file or the black
// king's corner.
constexpr const char* BACK_RANK = "7k/6pp/8/8/8/5N2/n7/4R2K b - - 0 1";

bool keepsTheBackRankMate(const Board& b, const Move& move) {
    const int file = fileOf(move.to);
    const int rank = 8 - rowOf(move.to);
    if (b.side == WHITE) return b.piece[move.from] != ROOK && file >= 5 && rank <= 5;
    return b.piece[move.from] == KNIGHT && file <= 2 && rank <= 4;
}

std::vector<Exchange> backRankGame(const std::vector<std::string>& walk) {
    std::vector<Exchange> script = {{"new", ""}, {"force", ""}, {std::string("setboard ") + BACK_RANK, ""}};
    for (const std::string& move : walk) script.push_back({move, ""});
    return script;
}

TEST(GameEnd, FiftyMovesWithoutCaptureOrPawnMove) {
    const std::vector<std::string> walk = quietWalk(BACK_RANK, 100, keepsTheBackRankMate);
    ASSERT_EQ(walk.size(), 100u) << "the walk ran out of new positions";
    std::vector<Exchange> script = backRankGame(walk);
    script.back().reply = FIFTY_MOVES;
    Controller().play(script);
}

// The mate comes with the hundredth half-move of the clock: one line only.
TEST(GameEnd, MateOnTheHundredthHalfMovePrintsOnlyTheMate) {
    std::vector<std::string> walk = quietWalk(BACK_RANK, 99, keepsTheBackRankMate);
    ASSERT_EQ(walk.size(), 99u) << "the walk ran out of new positions";
    std::vector<Exchange> script = backRankGame(walk);
    script.push_back({"e1e8", BLACK_MATED});
    Controller c;
    c.play(script);
    EXPECT_EQ(boardOf(c.loop).fifty, 100);
}

TEST(OpponentMoves, RepliesToMovesThatCannotBePlayed) {
    const std::vector<GameCase> games = {
        {"no moves listed before the first command that lists them",
         {{"force", ""}, {"protover 2", std::string(FEATURES)}, {"e2e4", "Unknown command: e2e4\n"}}},
        {"no such move", {{"new", ""}, {"e2e5", "Unknown command: e2e5\n"}}},
        {"not the side to move", {{"new", ""}, {"force", ""}, {"e7e5", "Unknown command: e7e5\n"}}},
        {"both sides in force mode", {{"new", ""}, {"force", ""}, {"e2e4", ""}, {"e7e5", ""}, {"g1f3", ""}}},
        {"a pinned bishop, echoed with the whole line",
         {{"new", ""}, {"force", ""}, {"setboard 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", ""},
          {"e2d3 at once", "Illegal move: e2d3 at once\n"}, {"e1d1", ""}, {"e8d8", ""}}},
        {"a king stepping into check",
         {{"new", ""}, {"force", ""}, {"setboard 4k3/3r4/8/8/8/8/8/4K3 w - - 0 1", ""},
          {"e1d1", "Illegal move: e1d1\n"}, {"e1e2", ""}}},
    };
    for (const GameCase& game : games) {
        SCOPED_TRACE(game.name);
        Controller().play(game.script);
    }
}

struct PromotionCase {
    const char* line;
    bool searchedFirst;  // a search may have reordered the list
    int piece;
};

TEST(OpponentMoves, ThePromotionLetterChoosesThePiece) {
    const std::vector<PromotionCase> cases = {
        {"e7e8n", false, KNIGHT}, {"e7e8b", false, BISHOP}, {"e7e8r", false, ROOK},
        {"e7e8q", false, QUEEN},  {"e7e8x", false, QUEEN},  {"e7e8Q", false, QUEEN},
        {"e7e8N", false, QUEEN},  {"e7e8", false, QUEEN},   {"e7e8r", true, ROOK},
        {"e7e8n", true, KNIGHT},  {"e7e8b", true, BISHOP},
    };
    for (const PromotionCase& c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.searchedFirst ? " after a hint" : ""));
        Controller game;
        game.playSilently({"new", "force", "nopost", "setboard 8/4P3/8/8/8/8/k6p/4K3 w - - 0 1"});
        if (c.searchedFirst) {
            game.send("hint");
            const Board& b = boardOf(game.loop);
            int first = 0;
            while (first < b.firstMove[1] && !(b.moveStack[first].bits & PROMOTION)) ++first;
            ASSERT_LT(first, b.firstMove[1]);
            ASSERT_NE(b.moveStack[first].promote, KNIGHT) << "the search left the list in generation order";
        }
        EXPECT_EQ(game.send(c.line), "");
        EXPECT_EQ(boardOf(game.loop).piece[E8], c.piece);
        EXPECT_EQ(boardOf(game.loop).color[E8], WHITE);
    }
}

TEST(TakeBack, UndoAndRemoveWithTooFewMovesDoNothing) {
    Controller c;
    c.playSilently({"new", "undo", "remove", "force", "e2e4", "remove"});
    EXPECT_EQ(boardOf(c.loop).hply, 1);
    EXPECT_EQ(boardOf(c.loop).piece[E4], PAWN);
    c.play({{"e7e5", ""}, {"remove", ""}, {"e7e5", "Unknown command: e7e5\n"}});

    Controller fresh;
    fresh.send("new");
    EXPECT_EQ(gameState(c), gameState(fresh));
}

TEST(TakeBack, TheMovesAreListedAgainAfterUndo) {
    Controller c;
    c.playSilently({"new", "force", "e2e4", "undo", "d2d4", "d7d5"});
    EXPECT_EQ(boardOf(c.loop).piece[D4], PAWN);
    EXPECT_EQ(boardOf(c.loop).piece[E2], PAWN);
}

struct RemoveCase {
    std::vector<std::string> moves;
    std::vector<std::string> takenBack;
};

// Taking back two moves restores what they changed: an en-passant capture
// and its square, castling and the rights.
TEST(TakeBack, RemoveRestoresThePositionBeforeTheLastTwoMoves) {
    const std::vector<RemoveCase> cases = {
        {{"e2e4", "g8f6", "e4e5", "d7d5"}, {"e5d6", "e7d6"}},
        {{"e2e4", "e7e5", "g1f3", "g8f6", "f1c4", "f8c5"}, {"e1g1", "e8g8"}},
        {{"e2e4", "d7d5", "e4d5", "d8d5", "b1c3"}, {"d5a2", "a1a2"}},
    };
    for (const RemoveCase& c : cases) {
        Controller before;
        before.playSilently({"new", "force"});
        before.playSilently(c.moves);
        Controller after;
        after.playSilently({"new", "force"});
        after.playSilently(c.moves);
        after.playSilently(c.takenBack);
        after.playSilently({"remove"});
        EXPECT_EQ(gameState(after), gameState(before)) << c.takenBack[0];
        after.playSilently({c.takenBack[0]});
    }
}

TEST(TakeBack, TenThousandUndoAndRemoveLines) {
    Controller c;
    c.playSilently({"new", "force", "e2e4", "e7e5", "g1f3", "b8c6"});
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(c.send(i % 2 == 0 ? "undo" : "remove"), "") << i;
    Controller fresh;
    fresh.send("new");
    EXPECT_EQ(gameState(c), gameState(fresh));
    EXPECT_EQ(c.send("e2e4"), "");
}

// Repetition and fifty-move lines do not stop a game: the knights shuffle on
// for 640 half-moves and the loop goes on answering and playing.
TEST(LongGame, SixHundredFortyHalfMovesOfShufflingKnights) {
    constexpr const char* SHUFFLE[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    constexpr int HALF_MOVES = 640;
    Controller c;
    c.playSilently({"new", "force"});
    for (int t = 1; t <= HALF_MOVES; ++t) {
        // Each of the four positions stands for the fourth time in moves
        // twelve to fifteen; from the hundredth on the clock has run out.
        const std::string expected = t >= 100 ? FIFTY_MOVES : (t >= 12 && t <= 15) ? REPETITION : "";
        ASSERT_EQ(c.send(SHUFFLE[(t - 1) % 4]), expected) << "half-move " << t;
    }
    EXPECT_EQ(c.send("protover 2"), FEATURES);
    c.playSilently({"sd 1", "nopost"});
    const std::string reply = c.send("go");
    const Board& b = boardOf(c.loop);
    ASSERT_EQ(b.hply, HALF_MOVES + 1);
    EXPECT_TRUE(reply.starts_with("move " + toText(b.history[HALF_MOVES].move) + "\n")) << reply;
}

// The engine's moves are counted per period: the fortieth of a 40-move
// control starts the count again at 1, and a new control or a new game starts
// a new period. Each "undo" gives the engine, which plays white, the same
// position to move in again.
TEST(EngineTurn, MovesAreCountedPerTimeControlPeriod) {
    Controller c;
    c.playSilently({"force", "sd 1", "nopost", "level 40 0 0"});
    const std::string firstReply = c.send("go");
    EXPECT_TRUE(firstReply.starts_with("move ")) << firstReply;
    for (int done = 2; done <= 39; ++done) ASSERT_EQ(c.send("undo"), firstReply);
    EXPECT_EQ(c.loop.settings().movesDone, 39);
    c.send("undo");
    EXPECT_EQ(c.loop.settings().movesDone, 1);
    c.send("undo");
    ASSERT_EQ(c.loop.settings().movesDone, 2);
    c.playSilently({"level 40 0 0"});
    EXPECT_EQ(c.loop.settings().movesDone, 0) << "a new control starts a new period";
    c.send("undo");
    ASSERT_EQ(c.loop.settings().movesDone, 1);
    c.playSilently({"new"});
    EXPECT_EQ(c.loop.settings().movesDone, 0) << "a new game starts a new period";
}

auto identity(const Move& m) { return std::tuple(m.from, m.to, m.promote, m.bits); }

// Every legal move of these positions, written with toText and sent back,
// is played as the very move it was written from.
TEST(Notation, EveryMoveTextReadsBackAsItsMove) {
    const char* positions[] = {
        "r3k2r/ppp2ppp/8/3pP3/8/8/PPP2PPP/R3K2R w KQkq d6 0 1",  // castling, en passant
        "r3k2r/ppp2ppp/8/8/3pP3/8/PPP2PPP/R3K2R b KQkq e3 0 1",
        "1n2k3/P1P5/8/8/8/8/8/4K3 w - - 0 1",  // promotions with and without capture
        "4k3/8/8/8/8/8/1p1p4/R1N4K b - - 0 1",
    };
    int castlings = 0, enPassants = 0, promotions = 0;
    Controller c;
    c.playSilently({"force"});
    for (const char* position : positions) {
        const std::string setup = std::string("setboard ") + position;
        c.send(setup);
        Board& b = boardOf(c.loop);
        std::vector<Move> legal;
        for (int i = 0; i < b.firstMove[1]; ++i) {
            const Move move = b.moveStack[i];
            if (!b.makeMove(move)) continue;
            b.unmakeMove();
            legal.push_back(move);
        }
        for (const Move& move : legal) {
            c.send(setup);
            const std::string text = toText(move);
            c.send(text);
            ASSERT_EQ(b.hply, 1) << position << ' ' << text;
            EXPECT_EQ(identity(b.history[0].move), identity(move)) << position << ' ' << text;
            castlings += (move.bits & CASTLE) != 0;
            enPassants += (move.bits & EN_PASSANT) != 0;
            promotions += (move.bits & PROMOTION) != 0;
        }
    }
    EXPECT_EQ(castlings, 4);
    EXPECT_EQ(enPassants, 2);
    EXPECT_EQ(promotions, 36);
}

}  // namespace
}  // namespace kestrova

namespace kestrova {
namespace {

// The same squares occupied with the other side to move is no repetition: a
// king that triangulates comes back with the move passed to the opponent, and
// xboard forfeits an engine that claims a draw there.
TEST(GameEnd, RepetitionNeedsTheSameSideToMove) {
    Controller c;
    c.playSilently({"new", "force", "setboard 8/6k1/7P/6K1/8/8/8/8 b - - 0 126"});
    c.playSilently({"g7g8", "g5g4", "g8f7", "g4f5", "f7g8", "f5g6", "g8h8", "g6f6", "h8h7", "f6g5",
                    "h7g8", "g5h4", "g8f7", "h4h5", "f7g8", "h5g5", "g8h7", "g5h5", "h7g8", "h5g5"});
}

}  // namespace
}  // namespace kestrova
