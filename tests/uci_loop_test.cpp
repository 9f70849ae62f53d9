// The UCI side as a controller sees it: the handshake and options, positions
// with their refusals, searches with their info lines and answers, the book,
// the sameness with the xboard side's fixed depth, input heard during a
// search, and input no controller should send.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/command_text.h"
#include "tests/fixture.h"
#include "tests/uci_session.h"

namespace kestrova {
namespace {

constexpr std::string_view IDENTITY =
    "id name Kestrova 0.6\n"
    "id author the Kestrova developers\n"
    "option name Hash type spin default 16 min 0 max 4096\n"
    "option name Clear Hash type button\n"
    "option name Threads type spin default 1 min 1 max 64\n"
    "option name MultiPV type spin default 1 min 1 max 256\n"
    "option name Ponder type check default false\n"
    "option name Move Overhead type spin default 30 min 0 max 5000\n"
    "option name OwnBook type check default true\n"
    "option name UCI_LimitStrength type check default false\n"
    "option name UCI_Elo type spin default 1990 min 600 max 1990\n"
    "option name Seed type spin default 0 min 0 max 2147483647\n"
    "option name UCI_Chess960 type check default false\n"
    "option name UCI_ShowWDL type check default false\n"
    "uciok\n";

constexpr const char* MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";  // Rd8#
constexpr const char* ITALIAN = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
constexpr const char* NO_BOOK = "setoption name OwnBook value false";
constexpr const char* NO_TABLE = "setoption name Hash value 0";

struct Transcript {
    std::vector<std::string> lines;
    std::string output;  // with the times and speeds of info lines as "_"
};

// The transcripts are those of the search without a transposition table,
// node for node the search that xboard's transcripts record.
void expectTranscripts(const std::vector<Transcript>& cases) {
    for (const Transcript& c : cases) {
        std::vector<std::string> lines = {NO_TABLE};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(withoutTimes(answeredUciSession(lines)), c.output) << asInput(c.lines);
    }
}

std::string fen(const char* text) { return std::string("position fen ") + text; }

TEST(UciHandshake, IdentityOptionsAndReadiness) {
    expectTranscripts({
        {{"uci"}, std::string(IDENTITY)},
        {{"uci", "isready", "ucinewgame", "isready"}, std::string(IDENTITY) + "readyok\nreadyok\n"},
        // Words UCI does not know are passed over up to the first command.
        {{"please isready now"}, "readyok\n"},
        {{"debug on", "register later", "stop"}, ""},
        {{"ponderhit"}, "info string ponderhit with no ponder search running is passed over\n"},
        // A new game forgets the position before it.
        {{NO_BOOK, "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "ucinewgame", "go depth 1"},
         "info depth 1 seldepth 1 score cp 15 nodes 21 nps _ hashfull 0 time _ pv d2d4\nbestmove d2d4\n"},
        {{"xyzzy", "   "}, "info string unknown command xyzzy\n"},
    });
}

TEST(UciOptions, ValuesOutOfRangeAreTakenAsTheNearestAndOthersRefused) {
    expectTranscripts({
        {{"setoption name Hash value 1", "setoption name threads value 1", "setoption name OWNBOOK value False",
          "setoption name Hash value 64", "setoption name clear hash", "setoption name MultiPV value 3",
          "setoption name Ponder value true", "setoption name Move Overhead value 0"},
         ""},
        {{"setoption name Hash value -3"}, "info string option Hash takes 0 to 4096: -3 is taken as 0\n"},
        {{"setoption name Hash", "setoption name Hash value 2MB"},
         "info string option Hash takes a number from 0 to 4096, not \n"
         "info string option Hash takes a number from 0 to 4096, not 2MB\n"},
        {{"setoption name MultiPV value 0", "setoption name MultiPV value 10000"},
         "info string option MultiPV takes 1 to 256: 0 is taken as 1\n"
         "info string option MultiPV takes 1 to 256: 10000 is taken as 256\n"},
        {{"setoption name Move Overhead value -5", "setoption name move overhead value 99999999999999999999"},
         "info string option Move Overhead takes 0 to 5000: -5 is taken as 0\n"
         "info string option Move Overhead takes 0 to 5000: 99999999999999999999 is taken as 5000\n"},
        {{"setoption name Ponder value sometimes"}, "info string option Ponder takes true or false, not sometimes\n"},
        {{"setoption name OwnBook value maybe"}, "info string option OwnBook takes true or false, not maybe\n"},
        {{"setoption name Contempt value 10"}, "info string no option named Contempt\n"},
        {{"setoption name Own Book value false"}, "info string no option named Own Book\n"},
        {{"setoption", "setoption value 3"},
         "info string setoption needs: name NAME [value VALUE]\n"
         "info string setoption needs: name NAME [value VALUE]\n"},
    });
}

TEST(UciSearch, InfoLinesPerIterationThenTheBestMove) {
    expectTranscripts({
        {{NO_BOOK, "position startpos moves e2e4 e7e5 g1f3", "go depth 3"},
         "info depth 1 seldepth 5 score cp 0 nodes 53 nps _ hashfull 0 time _ pv b8c6\n"
         "info depth 2 seldepth 8 score cp -35 nodes 265 nps _ hashfull 0 time _ pv b8c6 h1g1\n"
         "info depth 3 seldepth 10 score cp 0 nodes 1737 nps _ hashfull 0 time _ pv b8c6 h1g1 a8b8\n"
         "bestmove b8c6 ponder h1g1\n"},
        // Mates are counted in moves, negative for the side that is mated.
        {{fen(MATE_IN_ONE), "go depth 2"},
         "info depth 1 seldepth 1 score mate 1 nodes 21 nps _ hashfull 0 time _ pv d1d8\n"
         "info depth 2 seldepth 3 score mate 1 nodes 63 nps _ hashfull 0 time _ pv d1d8\n"
         "bestmove d1d8\n"},
        {{"position fen 7k/8/5K2/8/8/8/8/1Q6 b - - 0 1", "go depth 3"},
         "info depth 1 seldepth 1 score cp -1063 nodes 2 nps _ hashfull 0 time _ pv h8g8\n"
         "info depth 2 seldepth 3 score cp -1068 nodes 37 nps _ hashfull 0 time _ pv h8g8 f6e5\n"
         "info depth 3 seldepth 5 score mate -2 nodes 405 nps _ hashfull 0 time _ pv h8g8 b1g6 g8h8 g6g7\n"
         "bestmove h8g8 ponder b1g6\n"},
        // No legal move: nothing to search, and the null move as the answer.
        {{fen(MATE_IN_ONE) + " moves d1d8", "go depth 2"}, "info depth 0 score mate 0\nbestmove 0000\n"},
        {{"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go wtime 1000 btime 1000"},
         "info depth 0 score cp 0\nbestmove 0000\n"},
        // Castling is the king's move, a promotion carries its piece
        // (the king stands on g1 after castling).
        {{"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1 e8d7", "go depth 1"},
         "info depth 1 seldepth 2 score cp 550 nodes 19 nps _ hashfull 0 time _ pv g1g2\nbestmove g1g2\n"},
        {{"position fen 8/1P6/8/8/8/8/6k1/4K3 w - - 0 1", "go depth 1"},
         "info depth 1 seldepth 1 score cp 1045 nodes 8 nps _ hashfull 0 time _ pv b7b8q\nbestmove b7b8q\n"},
    });
}

// The thinking lines of both protocols as depth, score, nodes and moves
// (UCI's seldepth comes after the depth).
std::vector<std::string> iterations(const std::string& output) {
    std::vector<std::string> found;
    for (const std::string& line : linesOf(output)) {
        std::istringstream words(line);
        std::string depth, score, field, value, nodes, rest;
        if (line.starts_with("info depth ") && line.find(" pv ") != std::string::npos) {
            words >> field >> field >> depth >> field >> field >> field >> field >> score >> field >> nodes;
            std::getline(words, rest);
            rest = rest.substr(rest.find(" pv") + 3);
        } else if (words >> depth >> score >> field >> nodes &&
                   depth.find_first_not_of("0123456789") == std::string::npos) {
            std::getline(words, rest);
        } else {
            continue;
        }
        found.push_back(depth + " " + score + " " + nodes + rest);
    }
    return found;
}

// The move of a "bestmove" or "move" line, without the reply expected.
std::string bestMoveOf(const std::string& output) {
    for (const std::string& line : linesOf(output)) {
        if (line.starts_with("bestmove ")) return line.substr(9, line.find(' ', 9) - 9);
        if (line.starts_with("move ")) return line.substr(5);
    }
    return "";
}

void expectSameSearch(const std::vector<std::string>& xboardScript, const std::vector<std::string>& uciScript) {
    const std::string xboard = session(xboardScript);
    const std::string uci = answeredUciSession(uciScript);
    EXPECT_EQ(iterations(uci), iterations(xboard)) << asInput(uciScript);
    EXPECT_EQ(iterations(uci).size(), 4u) << uci;
    EXPECT_EQ(bestMoveOf(uci), bestMoveOf(xboard)) << asInput(uciScript);
}

TEST(UciSearch, GoDepthSearchesExactlyAsSdDoes) {
    for (const char* position : {ITALIAN, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                                 "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"})
        expectSameSearch({"force", std::string("setboard ") + position, "sd 4", "go"},
                         {NO_TABLE, fen(position), "go depth 4"});
    expectSameSearch({"new", "force", "e2e4", "e7e5", "g1f3", "b8c6", "sd 4", "go"},
                     {NO_TABLE, NO_BOOK, "position startpos moves e2e4 e7e5 g1f3 b8c6", "go depth 4"});
}

const std::set<std::string> FIRST_BOOK_MOVES = {"g1f3", "c2c4", "d2d4", "e2e4", "g2g3", "a2a3"};

// A book move is named as one, and has the info lines of a short search of
// that move alone: each with a score and a line that starts with it.
void expectBookMoveWithItsLine(const std::string& out) {
    const std::string move = bestMoveOf(out);
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_GE(lines.size(), 3u) << out;
    EXPECT_EQ(lines.front(), "info string book move " + move) << out;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with("info depth ")) << out;
        EXPECT_NE(lines[i].find(" score cp "), std::string::npos) << out;
        EXPECT_NE(lines[i].find(" pv " + move), std::string::npos) << out;
    }
    EXPECT_TRUE(lines.back().starts_with("bestmove " + move + " ponder ")) << out;
}

TEST(UciBook, AnswersFromTheInitialPositionAndItsMovesOnly) {
    for (int game = 0; game < 5; ++game) {
        const std::string out = answeredUciSession({"position startpos", "go wtime 60000 btime 60000"});
        expectBookMoveWithItsLine(out);
        EXPECT_TRUE(FIRST_BOOK_MOVES.count(bestMoveOf(out))) << out;
    }
    // After 1.e4 c5 2.Nf3 the answer is one of the book's continuations, as
    // the xboard side would draw it from the same game.
    const TestBoard sicilian = boardAt("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ASSERT_TRUE(playMoves(*sicilian, {"e2e4", "c7c5", "g1f3"}));
    RemarkLines silent;
    OpeningBook book;
    const BookCandidates candidates = book.candidates(*sicilian, silent);
    ASSERT_GT(candidates.size, 1);
    std::set<std::string> continuations;
    for (int i = 0; i < candidates.size; ++i) continuations.insert(toText(candidates.moves[i]));
    for (int game = 0; game < 5; ++game) {
        const std::string reply =
            answeredUciSession({"position startpos moves e2e4 c7c5 g1f3", "go wtime 60000 btime 60000"});
        expectBookMoveWithItsLine(reply);
        EXPECT_TRUE(continuations.count(bestMoveOf(reply))) << reply;
    }

    // The book's one line cut short is reported as UCI reports what it
    // does not know.
    EXPECT_TRUE(answeredUciSession({"position startpos moves a2a3", "go wtime 500 btime 500"})
                    .starts_with("info string Book error:*a2a3 a6a*\ninfo depth 1 "));

    // A search with a limit of its own is what was asked for: searched, the
    // book not asked.
    for (const char* go : {"go depth 2", "go nodes 3000", "go movetime 50", "go mate 2", "go searchmoves e2e4 d2d4",
                           "go depth 2 wtime 60000 btime 60000"}) {
        const std::string out = uciSessionEndedAfter({"position startpos", go}, "info depth 2 ");
        EXPECT_EQ(out.find("book move"), std::string::npos) << go << '\n' << out;
        EXPECT_TRUE(out.starts_with("info depth 1 ")) << go << '\n' << out;
    }
    // The same position as text, or with the book switched off, is searched.
    const std::string initialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    EXPECT_EQ(iterations(answeredUciSession({fen(initialFen.c_str()), "go depth 2"})).size(), 2u);
    EXPECT_EQ(iterations(answeredUciSession({NO_BOOK, "position startpos", "go depth 2"})).size(), 2u);
    // Analysis and pondering always search.
    const std::string analysis = uciSessionEndedAfter({"position startpos", "go infinite depth 2"}, "info depth 2 ");
    EXPECT_EQ(iterations(analysis).size(), 2u);
    EXPECT_TRUE(analysis.ends_with("bestmove d2d4 ponder d7d5\n")) << analysis;
}

// A refused position command leaves the one before it, whatever part of it
// was already carried out.
TEST(UciPosition, ARefusedCommandLeavesThePositionAsItWas) {
    const std::string accepted = "position startpos moves e2e4 c7c5";
    const std::string before = withoutTimes(answeredUciSession({NO_BOOK, accepted, "go depth 3"}));
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"position startpos moves e2e4 e7e5 g1g3", "the move g1g3 is not legal here"},
        {"position startpos moves e2e4 e7e5 e1e2x", "the move e1e2x is not legal here"},
        {"position startpos moves e2e4 e7e5 e2e4", "the move e2e4 is not legal here"},
        {"position startpos moves e2e4 e7e5 E2E4", "the move E2E4 is not legal here"},
        {"position startpos e2e4", "after startpos only moves may follow, not e2e4"},
        {"position", "position needs startpos or fen"},
        {"position middlegame", "position needs startpos or fen, not middlegame"},
        {"position fen", "the position needs at least the placement and the side to move"},
        {"position fen 8/8/8/8/8/8/8/8", "the position needs at least the placement and the side to move"},
        {"position fen rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "the placement rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQK... is not eight ranks of eight squares"},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "the engine cannot play the position 8/8/8/8/8/8/8/8 w - - 0 1"},
        {"position fen 4k3/8/8/8/8/8/8/4K2R x K - 0 1", "the side to move must be w or b"},
        {"position fen 4k3/8/8/8/8/8/8/4K2R w KX - 0 1", "the castling field KX is wrong"},
        {"position fen 4k3/8/8/8/8/8/8/4K2R w K e4 0 1", "the en-passant field e4 is wrong"},
        {"position fen 4k3/8/8/8/8/8/8/4K2R w K - zero 1", "the move count zero is not a number"},
        {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 1", "the position has more than six fields"},
        // A move into check, and a position whose side not to move is in check.
        {"position fen 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1 moves e1d2", "the move e1d2 is not legal here"},
        {"position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",
         "the engine cannot play the position 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1"},
        // Moves after the game has ended: the mated side has none.
        {fen(MATE_IN_ONE) + " moves d1d8 g8h8", "the move g8h8 is not legal here"},
    };
    for (const auto& [command, reason] : refused) {
        const std::string out = withoutTimes(answeredUciSession({NO_BOOK, accepted, command, "go depth 3"}));
        EXPECT_EQ(out, "info string position refused: " + reason + "; the position stays as it was\n" + before)
            << command;
    }
}

std::string knightShuffle(int plies) {
    constexpr std::string_view MOVES[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string line = "position startpos moves";
    for (int i = 0; i < plies; ++i) (line += ' ') += MOVES[i % 4];
    return line;
}

// Ten thousand moves fit (the fifty-move rule scores the root a draw); a list
// longer than any game under the fifty-move rule can be is refused.
TEST(UciPosition, TenThousandMovesAreTakenAndMoreThanAnyGameRefused) {
    const std::string taken = answeredUciSession({NO_TABLE, NO_BOOK, knightShuffle(10000), "go depth 1"});
    EXPECT_EQ(withoutTimes(taken),
              "info depth 1 seldepth 1 score cp 0 nodes 21 nps _ hashfull 0 time _ pv d2d4\nbestmove d2d4\n");
    const std::string refused =
        uciSession({NO_BOOK, "position startpos moves e2e4", knightShuffle(MAX_GAME_PLIES + 1)});
    EXPECT_EQ(refused,
              "info string position refused: more moves than the engine keeps a history for; the position stays as it "
              "was\n");
}

TEST(UciPosition, LongLinesAreRefusedWithAShortReason) {
    const std::string megabyte(1 << 20, 'k');
    EXPECT_EQ(uciSession({"position fen " + megabyte + " w"}),
              "info string position refused: the placement " + std::string(40, 'k') +
                  "... is not eight ranks of eight squares; the position stays as it was\n");
    EXPECT_EQ(uciSession({megabyte}), "info string unknown command " + std::string(40, 'k') + "...\n");
}

// A line over the bound is no command, whatever words it starts with: the
// rest of them is lost. A line at the bound is still read whole.
TEST(UciPosition, ALineOverTheBoundIsAnUnknownCommand) {
    std::string moves = "position startpos moves";
    while (moves.size() <= LONGEST_LINE) moves += " g1f3 g8f6 f3g1 f6g8";
    const std::string atBound = "go depth 1" + std::string(LONGEST_LINE - 10, ' ');
    EXPECT_EQ(withoutTimes(answeredUciSession({NO_BOOK, "position startpos moves e2e4", moves,
                                               "quit" + std::string(LONGEST_LINE, ' '),
                                               std::string(LONGEST_LINE + 1, 'k'), atBound})),
              "info string unknown command position startpos moves g1f3 g8f6 f3g1 f...\n"
              "info string unknown command quit ...\n"
              "info string unknown command kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...\n"
              "info depth 1 seldepth 3 score cp 0 nodes 26 nps _ hashfull 0 time _ pv d7d5\nbestmove d7d5\n");
}

TEST(UciGo, EveryGoIsAnsweredOnceAndBadWordsArePassedOver) {
    expectTranscripts({
        // Before any position: the initial one, from the book.
        {{NO_BOOK, "go depth 1"},
         "info depth 1 seldepth 1 score cp 15 nodes 21 nps _ hashfull 0 time _ pv d2d4\nbestmove d2d4\n"},
        // Twice without stop: one answer each, in order.
        {{NO_BOOK, "go depth 1", "go depth 1"},
         "info depth 1 seldepth 1 score cp 15 nodes 21 nps _ hashfull 0 time _ pv d2d4\nbestmove d2d4\n"
         "info depth 1 seldepth 1 score cp 15 nodes 21 nps _ hashfull 0 time _ pv d2d4\nbestmove d2d4\n"},
        {{NO_BOOK, "go depth zero depth 0 nodes -5 wtime depth 1"},
         "info string go depth zero is not a number from 1 up, and is passed over\n"
         "info string go depth 0 is below 1, taken as 1\n"
         "info string go nodes -5 is below 1, taken as 1\n"
         "info string go wtime needs a number, and is passed over\n"
         "info depth 1 seldepth 1 score cp 15 nodes 21 nps _ hashfull 0 time _ pv d2d4\nbestmove d2d4\n"},
        {{fen(MATE_IN_ONE), "go depth 1 sideways searchmoves d1d8 g2g3 movetime"},
         "info string go does not know sideways, and is passed over\n"
         "info string go movetime needs a number, and is passed over\n"
         "info depth 1 seldepth 1 score mate 1 nodes 3 nps _ hashfull 0 time _ pv d1d8\nbestmove d1d8\n"},
    });
}

// A limit below what it can be, or too long to read, is taken as the nearest
// value it can be, and said so: a bounded search stays bounded. A movetime
// of 0 gives up the search at its first look at the clock; in the initial
// position the first iteration is done by then.
TEST(UciGo, LimitsOutOfRangeAreTakenAsTheNearestSoundValue) {
    const std::string firstLook =
        "info depth 1 seldepth 1 score cp 15 nodes 21 nps _ hashfull 0 time _ pv d2d4\nbestmove d2d4\n";
    expectTranscripts({
        {{NO_BOOK, "go movetime -5"}, "info string go movetime -5 is below 0, taken as 0\n" + firstLook},
        {{NO_BOOK, "go movetime -99999999999999999999"},
         "info string go movetime -99999999999999999999 is below 0, taken as 0\n" + firstLook},
        {{NO_BOOK, "go wtime -50 btime 1000"}, "info string go wtime -50 is below 0, taken as 0\n" + firstLook},
        {{NO_BOOK, "go wtime 99999999999999999999 btime 0 winc -1 movestogo -3 depth 1"},
         "info string go wtime 99999999999999999999 is too large, taken as 1152921504606846976\n"
         "info string go winc -1 is below 0, taken as 0\n"
         "info string go movestogo -3 is below 0, taken as 0\n" +
             firstLook},
        {{NO_BOOK, "go depth 99999999999 nodes 1 mate 99999999999"},
         "info string go depth 99999999999 is too large, taken as 1000\n"
         "info string go mate 99999999999 is too large, taken as 2147483647\n" +
             firstLook},
    });
}

// A UCI clock of 0 has nothing left, with or without a depth or an
// increment: the answer comes at once, from a first look at the position
// given up at the first reading of the clock. Sixteen queens that can all
// take one another would keep a first iteration busy for seconds.
TEST(UciGo, AClockOfZeroIsAnsweredAtOnce) {
    constexpr const char* QUEENS = "QqkNQQR1/1Nqq4/1q1B1QR1/q5KB/1n1Q1Q2/3qr1n1/2Q3bQ/Qq2bqqr w - - 0 1";
    for (const std::string go : {"go wtime 0 btime 0", "go wtime -50 btime 0", "go wtime 0 btime 0 winc 5000",
                                 "go wtime 0 btime 9000 depth 5", "go wtime 0 movestogo 1"}) {
        const auto start = std::chrono::steady_clock::now();
        const std::string out = answeredUciSession({fen(QUEENS), go});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << go;
        const std::string move = bestMoveOf(out);
        TestBoard board = boardAt(QUEENS);
        EXPECT_TRUE(playMove(*board, move)) << go << ": " << out;
    }
}

// A clock, a move time or an increment of centuries does not overflow the
// clock arithmetic: the search runs until it is stopped.
TEST(UciLive, LimitsOfCenturiesRunUntilStop) {
    for (const std::string go : {"go movetime 9223372036854775807", "go wtime 9223372036854775807 btime 1",
                                 "go wtime 9223372036854775807 winc 9223372036854775807 movestogo 2147483647",
                                 "go wtime 99999999999999999999 btime 99999999999999999999 depth 40"}) {
        LiveSession live;
        live.send(fen(ITALIAN));
        live.send(go);
        ASSERT_TRUE(live.waitFor("info depth 3 ")) << go;
        EXPECT_EQ(live.outputBuffer.text().find("bestmove"), std::string::npos) << go;
        live.send("stop");
        EXPECT_TRUE(live.waitFor("bestmove ")) << go;
    }
}

// Each limit ends the search with a move; checked by the lines printed, not
// the time taken.
// With the input at its end the controller is gone and no "stop" can come:
// every search, whatever its limits, takes the end of input for "stop" and
// answers; "go infinite" and "go ponder" that have ended by themselves answer
// too.
TEST(UciGo, TheEndOfInputStopsAnySearch) {
    for (const std::string go : {"go infinite", "go ponder wtime 1000 btime 1000", "go", "go depth 40",
                                 "go movetime 3600000", "go nodes 9999999999", "go mate 40",
                                 "go wtime 36000000 btime 36000000", "go wtime 36000000 btime 36000000 depth 40"}) {
        const std::string out = uciSession({fen(ITALIAN), go});
        EXPECT_TRUE(linesOf(out).back().starts_with("bestmove ")) << go << "\n" << out;
        EXPECT_LT(iterations(out).size(), 10u) << out;
        EXPECT_TRUE(uciSessionEndedAfter({fen(MATE_IN_ONE), go}, "info depth 1 ").ends_with("bestmove d1d8\n")) << go;
    }
}

TEST(UciGo, MovetimeNodesMateAndClocksEachEndWithAMove) {
    for (const std::string go : {"go movetime 50", "go nodes 20000", "go mate 2", "go wtime 2000 btime 2000",
                                 "go wtime 100 btime 100 winc 1000 binc 1000 movestogo 1", "go wtime -30 btime 5000"}) {
        const std::string out = answeredUciSession({fen(ITALIAN), go});
        const std::vector<std::string> lines = linesOf(out);
        ASSERT_FALSE(lines.empty()) << go;
        EXPECT_TRUE(lines.back().starts_with("bestmove ")) << go << "\n" << out;
        EXPECT_EQ(bestMoveOf(out).size(), 4u) << out;
    }
    const std::string nodes = answeredUciSession({fen(ITALIAN), "go nodes 20000"});
    EXPECT_LT(iterations(nodes).size(), 6u) << nodes;
    // A go without limits ends by itself only where the search does, at a
    // mate. A mate in two is found within three plies, and ends the search.
    EXPECT_TRUE(answeredUciSession({fen(MATE_IN_ONE), "go"}).ends_with("bestmove d1d8\n"));
    EXPECT_TRUE(answeredUciSession({fen(MATE_IN_ONE), "go mate 2147483647"}).ends_with("bestmove d1d8\n"));
    const std::string mate = answeredUciSession({"position fen k7/8/2K5/8/8/8/8/1R6 w - - 0 1", "go mate 2"});
    EXPECT_TRUE(mate.find("score mate 2") != std::string::npos) << mate;
    EXPECT_LE(iterations(mate).size(), 3u) << mate;
}

// A console may end its lines with CR alone; each such line is a command,
// and one that arrives alone is answered without waiting for another byte.
TEST(UciInput, LinesEndedByCrAloneAreCommands) {
    std::istringstream in("uci\risready\r\nisready\rquit\r");
    std::ostringstream out;
    UciLoop(in, out).run();
    EXPECT_EQ(out.str(), std::string(IDENTITY) + "readyok\nreadyok\n");

    LiveSession live;
    live.inputBuffer.sendText("isready\r");
    ASSERT_TRUE(live.waitFor("readyok"));
    live.inputBuffer.sendText("\nisready\r");
    ASSERT_TRUE(live.waitFor("readyok"));
    live.finish();
    EXPECT_EQ(live.outputBuffer.text(), "readyok\nreadyok\n") << "the LF after a CR is no line of its own";
}

// Live: lines sent one at a time, answers awaited as a controller does.
TEST(UciLive, IsreadyIsAnsweredAndStopEndsAnInfiniteSearch) {
    LiveSession live;
    live.send(fen(ITALIAN));
    live.send("go infinite");
    ASSERT_TRUE(live.waitFor("info depth 3 "));
    live.send("isready");
    ASSERT_TRUE(live.waitFor("readyok"));
    EXPECT_EQ(live.outputBuffer.text().find("bestmove"), std::string::npos);
    live.send("stop");
    ASSERT_TRUE(live.waitFor("bestmove "));
    live.send("isready");
    ASSERT_TRUE(live.waitFor("readyok"));
}

// An infinite search or a ponder search that has ended by itself waits for
// "stop" (or "ponderhit") before its answer.
TEST(UciLive, AnEndedInfiniteSearchWaitsForStop) {
    for (const std::string go : {"go infinite", "go ponder"}) {
        LiveSession live;
        live.send(fen(MATE_IN_ONE));
        live.send(go);
        ASSERT_TRUE(live.waitFor("info depth 1 seldepth 1 score mate 1 "));
        live.send("isready");
        ASSERT_TRUE(live.waitFor("readyok"));
        EXPECT_EQ(live.outputBuffer.text().find("bestmove"), std::string::npos) << go;
        live.send(go == "go ponder" ? "ponderhit" : "stop");
        ASSERT_TRUE(live.waitFor("bestmove d1d8"));
    }
}

// Commands other than isready, stop, ponderhit and quit wait for the answer.
TEST(UciLive, CommandsDuringASearchWaitForItsAnswer) {
    LiveSession live;
    live.send(NO_BOOK);
    live.send(fen(ITALIAN));
    live.send("go infinite");
    ASSERT_TRUE(live.waitFor("info depth 2 "));
    live.send(fen(MATE_IN_ONE));
    live.send("go depth 1");
    live.send("stop");
    ASSERT_TRUE(live.waitFor("bestmove "));
    ASSERT_TRUE(live.waitFor("info depth 1 seldepth 1 score mate 1 "));
    ASSERT_TRUE(live.waitFor("bestmove d1d8"));
}

TEST(UciLive, PonderhitTurnsThePonderSearchIntoATimedOne) {
    LiveSession live;
    live.send(fen(ITALIAN));
    live.send("go ponder wtime 400 btime 400");
    ASSERT_TRUE(live.waitFor("info depth 2 "));
    live.send("ponderhit");
    ASSERT_TRUE(live.waitFor("bestmove "));
}

TEST(UciLive, QuitEndsTheLoopDuringASearch) {
    LiveSession live;
    live.send(fen(ITALIAN));
    live.send("go infinite");
    ASSERT_TRUE(live.waitFor("info depth 2 "));
    live.send("quit");
    live.runner.join();
    EXPECT_EQ(live.outputBuffer.text().find("bestmove"), std::string::npos);
}

}  // namespace
}  // namespace kestrova
