// Playing one fuzz input against the engine. The fuzz targets and the
// regression tests that replay what the fuzzer found share these functions,
// so a finding is replayed through exactly the code that found it. Each
// returns an empty text when all went well and otherwise says what broke;
// crashes and sanitizer reports speak for themselves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/notation.h"
#include "board/perft.h"
#include "book/book.h"
#include "driver/engine.h"
#include "driver/xboard_report.h"
#include "driver/xboard_result.h"
#include "driver/xboard_loop.h"
#include "driver/command_text.h"
#include "driver/uci_loop.h"
#include "driver/uci_position.h"
#include "search/search.h"
#include "tests/snapshot.h"
#include "tests/engine_door.h"

namespace kestrova::fuzz {

namespace detail {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The engine searches whenever it is to move, so every input line can start a
// search, and a fuzz input must stay quick. With the clock at 0 and no fixed
// depth a timed search runs its first iteration only (its budget is 0, and
// the first iteration always runs), and a fixed depth of at most 2 is just as
// quick. The input therefore goes to the engine unchanged except for the few
// lines that could ask for a longer search, whose numbers are defused:
//  - a clock line ("level", "st", "time": the engine tests these prefixes
//    before any other row that could take them) has every digit turned into
//    0, except the first number of a "level" line: the moves per period
//    budget nothing while the clock and the increment are 0, and keep the
//    count of the engine's moves in a period under test;
//  - an "sd" line has each run of digits shrunk to one digit, 0, 1 or 2.
// Rewriting the digits, and not dropping or re-writing the lines, keeps the
// engine's own reading of signs, colons, junk and missing arguments under test.
// Analysis mode needs no defusing: its input reader reaches the end of the
// input at once, and an analysis stops within a thousand nodes of hearing a
// line that changes the position, or the end of the input.
inline std::string defuseClockLine(std::string line) {
    std::size_t i = 0;
    if (line.starts_with("level")) {
        while (i < line.size() && !isDigit(line[i])) ++i;
        while (i < line.size() && isDigit(line[i])) ++i;
    }
    for (; i < line.size(); ++i)
        if (isDigit(line[i])) line[i] = '0';
    return line;
}

inline std::string defuseDepthLine(std::string_view line) {
    std::string defused;
    for (std::size_t i = 0; i < line.size();) {
        if (!isDigit(line[i])) {
            defused += line[i++];
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && isDigit(line[end])) ++end;
        defused += static_cast<char>('0' + (line[end - 1] - '0') % 3);
        i = end;
    }
    return defused;
}

// Under UCI every "go" is bounded by a depth of 2 added at its end, which
// overrides any depth before it; the line's numbers are shrunk as those of
// "sd". Any line with the word "go" gets this, since the loop takes the first
// command word of a line wherever it stands.
inline bool hasWord(std::string_view line, std::string_view word) {
    // The blanks that separate the UCI loop's words.
    const auto isBlank = [](char c) { return std::string_view(" \t\f\v\n\r").find(c) != std::string_view::npos; };
    for (std::size_t pos = line.find(word); pos != std::string_view::npos; pos = line.find(word, pos + 1)) {
        const std::size_t end = pos + word.size();
        if ((pos == 0 || isBlank(line[pos - 1])) && (end == line.size() || isBlank(line[end]))) return true;
    }
    return false;
}

inline std::string defuseUciLine(std::string_view line) {
    if (!hasWord(line, "go")) return std::string(line);
    return defuseDepthLine(line) + " depth 2";
}

inline std::string defuseLine(std::string_view line) {
    if (line.starts_with("level") || line.starts_with("st") || line.starts_with("time"))
        return defuseClockLine(std::string(line));
    if (line.starts_with("sd")) return defuseDepthLine(line);
    return std::string(line);
}

}  // namespace detail

// The input with its clock and depth lines defused, line by line as the
// command loop will read them (a line ends with LF, CR LF or CR alone, and
// the line ends are kept as they were): under UCI when its first line chooses
// UCI, as the program chooses.
inline std::string quickSearchScript(std::string_view input) {
    constexpr std::string_view LINE_ENDS = "\r\n";
    const bool uci = isUciCommand(input.substr(0, input.find_first_of(LINE_ENDS)));
    const auto defuse = uci ? detail::defuseUciLine : detail::defuseLine;
    std::string script;
    std::size_t start = 0;
    while (start < input.size()) {
        const std::size_t end = input.find_first_of(LINE_ENDS, start);
        if (end == std::string_view::npos) {
            script += defuse(input.substr(start));
            break;
        }
        script += defuse(input.substr(start, end - start));
        const std::size_t endLength = input.substr(end, 2) == "\r\n" ? 2 : 1;
        script += input.substr(end, endLength);
        start = end + endLength;
    }
    return script;
}

inline std::string checkFinalBoard(const Board& board) {
    if (board.ply != 0) return "the command loop stopped with a search ply on the board";
    if (!board.isConsistent()) return "the board fails its consistency check after the session";
    return {};
}

// The input as the engine's standard input, from the banner to "quit" or
// the end of input, in the protocol its first line chooses.
inline std::string replayCommands(std::string_view input) {
    std::istringstream in(quickSearchScript(input));
    std::ostringstream out;
    std::string first;
    if (readCommandLine(in, first) && isUciCommand(first)) {
        UciLoop loop(in, out);
        loop.continueAfter(first);
        return checkFinalBoard(boardOf(loop));
    }
    in.clear();
    in.seekg(0);
    XboardLoop loop(in, out);
    loop.run();
    return checkFinalBoard(boardOf(loop));
}

// A perft of depth 2 and the game-end check on the position the engine holds.
inline std::string checkPositionRead(Engine& engine) {
    Board& board = EngineTestDoor::board(engine);
    if (!board.isConsistent()) return "setting the position up left a board that fails its consistency check";

    const Snapshot before = snapshotOf(board, ListOrder::AsSets);
    const std::int64_t legalMoves = perft(board, 1);
    perft(board, 2);
    if (snapshotOf(board, ListOrder::AsSets) != before) return "perft did not restore the position";
    if (!board.isConsistent()) return "perft left a board that fails its consistency check";

    board.generateMoves();
    std::ostringstream out;
    checkGameEnd(engine, out);
    if (snapshotOf(board, ListOrder::AsSets) != before) return "checkGameEnd changed the position";
    const std::string verdict = out.str();
    const bool noMoveLeft =
        verdict.find("mated") != std::string::npos || verdict.find("Stalemate") != std::string::npos;
    if (noMoveLeft != (legalMoves == 0)) return "checkGameEnd and perft disagree on whether a legal move exists";
    return {};
}

// The third blank-separated word of a text, where a position's castling
// field stands; "-" when there is none.
inline std::string_view castlingFieldOf(std::string_view text) {
    std::size_t start = 0;
    for (int word = 0; word < 3; ++word) {
        start = text.find_first_not_of(' ', start);
        if (start == std::string_view::npos) return "-";
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (word == 2) return text.substr(start, end - start);
        start = end;
    }
    return "-";
}

// The input as the text of "setboard", then a perft of depth 2 and the game-end
// check on whatever position the board holds afterwards (the one read, or the
// initial position when the text was refused); then the same text read as a
// Chess960 position, its castling field naming rooks by their files, which
// gives the initial position again when the rights cannot hold.
inline std::string replayPosition(std::string_view text) {
    SilentReporter silent;
    Engine engine(silent);
    Board* const board = &EngineTestDoor::board(engine);
    board->setBoard(text);
    if (const std::string problem = checkPositionRead(engine); !problem.empty()) return problem;

    board->newGame();
    if (board->setBoard(text) && !board->setChess960Castling(castlingFieldOf(text)).empty()) board->newGame();
    return checkPositionRead(engine);
}

// A search with a clock must end within its share of the clock however much
// the position has to capture. The instrumented fuzz build reads the clock
// every 1024 nodes like any other, but its nodes are many times slower; a
// search that outlasts its clock by this much has not been stopped.
inline constexpr std::int64_t TIMED_SEARCH_ALLOWANCE_MS = 500;

// A timed search on a position from the input. Its first byte sets a clock of
// 1 to 100 ms; its second byte how the search is asked for: modulo 16, a fixed
// depth (0 searches against the clock alone), and from bit 4 on whether the
// move is the last of a period (half the clock to spend) or the game has one
// period (a thirtieth); the rest is the text of "setboard". The search must
// end within its clock and the allowance, leave the board as it was, and name
// a legal move exactly when the position has one.
inline std::string replaySearchWithClock(std::string_view input) {
    const std::int64_t clockMs = 1 + static_cast<unsigned char>(input[0]) % 100;
    const int mode = static_cast<unsigned char>(input[1]);
    const int fixedDepth = mode % 16;
    const int movesPerControl = (mode / 16) % 2;

    std::ostringstream out;
    XboardReporter reporter(out);
    Engine engine(reporter);
    Board* const board = &EngineTestDoor::board(engine);
    Search* const search = &EngineTestDoor::search(engine);
    board->setBoard(input.substr(2));  // a refused text leaves the initial position, searched as well
    const Snapshot before = snapshotOf(*board, ListOrder::AsSets);
    const bool hasLegalMove = perft(*board, 1) > 0;

    const std::int64_t start = nowMs();
    SearchLimits limits;
    limits.depth = fixedDepth;
    limits.clockMs = clockMs;
    limits.movesPerControl = movesPerControl;
    search->go(limits, *board);
    const std::int64_t took = nowMs() - start;

    if (took > clockMs + TIMED_SEARCH_ALLOWANCE_MS)
        return "a search with a " + std::to_string(clockMs) + " ms clock took " + std::to_string(took) + " ms";
    if (snapshotOf(*board, ListOrder::AsSets) != before) return "the timed search did not restore the position";
    if (!board->isConsistent()) return "the timed search left the piece lists disagreeing with the squares";
    const std::optional<Move> move = search->bestMove();
    if (move.has_value() != hasLegalMove)
        return hasLegalMove ? "the timed search named no move though one was legal"
                            : "the timed search named a move where none was legal";
    if (move) {
        if (!board->makeMove(*move)) return "the timed search named an illegal move";
        board->unmakeMove();
    }
    return {};
}

namespace detail {

// The clocks a controller should not send but may: zero, below zero, and
// more than any clock, as a number and as digits too long to read. The small
// number n (1 to 100) varies them; an xboard clock is never 0 but in the
// kind that asks for it, since 0 there is no clock at all.
inline std::string uciClocks(int kind, int n) {
    const std::string small = std::to_string(n);
    switch (kind) {
        case 1: return "go wtime 0 btime 0 winc " + small + " binc " + small;
        case 2: return "go wtime -" + small + " btime -" + small + " movestogo " + small + " depth " + small;
        case 3: return "go wtime 9223372036854775807 btime 99999999999999999999 winc 9223372036854775807 binc -1";
        default: return n % 2 == 0 ? "go movetime -" + small : "go movetime 99999999999999999999 depth 40";
    }
}

inline std::vector<std::string> xboardClocks(int kind, int n) {
    const std::string small = std::to_string(n);
    switch (kind) {
        case 5: return {"level 40 5 0", "time -" + small, "otim -" + small};
        case 6: return {"time 0", "otim 0", "st 0"};
        default: return {"level 1 35791394:2147483647 2147483647", "time " + small, "otim 2147483647"};
    }
}

// Whether the answer is a legal move of the position, or "0000" exactly when
// it has none.
inline bool answersThePosition(Board& board, std::string_view move) {
    if (move == "0000") return perft(board, 1) == 0;
    board.generateMoves();
    const int found = findMove(board, move);
    if (found < 0 || !board.makeMove(board.moveStack[found])) return false;
    board.unmakeMove();
    return true;
}

// The move a protocol's output names: UCI's only "bestmove", or xboard's
// only "move" (as "0000" when there is none); empty when there are several.
inline std::string answerIn(std::string out, std::string_view word) {
    out.insert(0, 1, '\n');
    const std::string prefix = "\n" + std::string(word) + " ";
    const std::size_t at = out.find(prefix);
    if (at == std::string::npos) return word == "move" ? "0000" : "";
    if (out.find(prefix, at + 1) != std::string::npos) return "";
    const std::size_t begin = at + prefix.size();
    return out.substr(begin, out.find('\n', begin) - begin);
}

}  // namespace detail

// A search asked for through a protocol, with a clock that is zero, below
// zero or of centuries (the third bit up of the second byte picks which, in
// UCI or in xboard), on the position of the rest of the input: the input
// then ends, which stops any UCI search. The answer must come at once, and
// be a legal move exactly when there is one.
inline std::string replayProtocolClock(std::string_view input) {
    const int n = 1 + static_cast<unsigned char>(input[0]) % 100;
    const int kind = static_cast<unsigned char>(input[1]) / 32;
    std::string text(input.substr(2));
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';  // the position stays one line

    // The position as the protocol takes it, a refused one as its own
    // starting point: UCI's initial position, or xboard's after "Bad FEN!".
    SilentReporter silent;
    Engine reference(silent);
    Board* const position = &EngineTestDoor::board(reference);
    std::ostringstream out;
    std::string problem;
    const std::int64_t start = nowMs();
    if (kind <= 4) {
        if (!setUpPosition(reference, "fen " + text, CastlingText::KING_MOVE).refusal.empty())
            setUpPosition(reference, "startpos", CastlingText::KING_MOVE);
        std::istringstream in("position fen " + text + "\n" + detail::uciClocks(kind, n) + "\n");
        UciLoop loop(in, out);
        loop.run();
        problem = checkFinalBoard(boardOf(loop));
        if (!detail::answersThePosition(*position, detail::answerIn(out.str(), "bestmove")))
            problem = "the answer is not one of the position's moves, or not the only answer";
    } else {
        if (!position->setBoard(text)) position->newGame();
        std::string script = "force\nnopost\n";
        for (const std::string& line : detail::xboardClocks(kind, n)) script += line + "\n";
        std::istringstream in(script + "setboard " + text + "\ngo\n");
        XboardLoop loop(in, out);
        loop.run();
        problem = checkFinalBoard(boardOf(loop));
        if (!detail::answersThePosition(*position, detail::answerIn(out.str(), "move")))
            problem = "the move played is not one of the position's moves, or not the only one";
    }
    const std::int64_t took = nowMs() - start;
    if (took > TIMED_SEARCH_ALLOWANCE_MS)
        return "a search with the clocks of kind " + std::to_string(kind) + " and " + std::to_string(n) + " took " +
               std::to_string(took) + " ms";
    return problem;
}

// The second byte's top three bits: 0 for a search with a small clock, the
// others for a protocol with a clock it should not be sent.
inline std::string replayTimedSearch(std::string_view input) {
    if (input.size() < 2) return {};
    return static_cast<unsigned char>(input[1]) < 32 ? replaySearchWithClock(input) : replayProtocolClock(input);
}

// A fuzz target turns a problem into a crash, so that libFuzzer keeps the
// input that showed it.
inline void crashOnProblem(const std::string& problem) {
    if (problem.empty()) return;
    std::fprintf(stderr, "kestrova fuzz: %s\n", problem.c_str());
    std::abort();
}

}  // namespace kestrova::fuzz
