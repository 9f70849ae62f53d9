// Playing one fuzz input against the engine. The fuzz targets and the
// regression tests that replay what the fuzzer found share these functions,
// so a finding is replayed through exactly the code that found it. Each
// returns an empty text when all went well and otherwise says what broke;
// crashes and sanitizer reports speak for themselves.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "board/board.h"
#include "board/perft.h"
#include "driver/game_end.h"
#include "driver/command_loop.h"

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

inline std::string defuseLine(std::string_view line) {
    if (line.starts_with("level") || line.starts_with("st") || line.starts_with("time"))
        return defuseClockLine(std::string(line));
    if (line.starts_with("sd")) return defuseDepthLine(line);
    return std::string(line);
}

// What make and unmake must restore exactly. The piece lists are left out on
// purpose: taking a capture back may reorder a list, and isConsistent checks
// them against the squares.
struct Position {
    std::array<int, 64> color;
    std::array<int, 64> piece;
    int side, castle, ep, fifty, ply, hply;
    bool operator==(const Position&) const = default;
};

inline Position positionOf(const Board& board) {
    Position p{};
    for (int sq = 0; sq < 64; ++sq) {
        p.color[sq] = board.color[sq];
        p.piece[sq] = board.piece[sq];
    }
    p.side = board.side;
    p.castle = board.castle;
    p.ep = board.ep;
    p.fifty = board.fifty;
    p.ply = board.ply;
    p.hply = board.hply;
    return p;
}

}  // namespace detail

// The input with its clock and depth lines defused, line by line as the
// command loop will read them.
inline std::string quickSearchScript(std::string_view input) {
    std::string script;
    std::size_t start = 0;
    while (start < input.size()) {
        const std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) {
            script += detail::defuseLine(input.substr(start));
            break;
        }
        script += detail::defuseLine(input.substr(start, end - start));
        script += '\n';
        start = end + 1;
    }
    return script;
}

// The input as the engine's standard input, from the banner to "quit" or
// the end of input.
inline std::string replayCommands(std::string_view input) {
    std::istringstream in(quickSearchScript(input));
    std::ostringstream out;
    CommandLoop loop(in, out);
    loop.run();
    const Board& board = loop.board();
    if (board.ply != 0) return "the command loop stopped with a search ply on the board";
    if (!board.isConsistent()) return "the board's piece lists disagree with its squares after the session";
    return {};
}

// The input as the text of "setboard", then a perft of depth 2 and the game-end
// check on whatever position the board holds afterwards (the one read, or the
// initial position when the text was refused).
inline std::string replayPosition(std::string_view text) {
    HistoryTable noHistory = {};
    const auto board = std::make_unique<Board>(noHistory);
    board->setBoard(text);
    if (!board->isConsistent()) return "setBoard left the piece lists disagreeing with the squares";

    const detail::Position before = detail::positionOf(*board);
    const std::int64_t legalMoves = perft(*board, 1);
    perft(*board, 2);
    if (!(detail::positionOf(*board) == before)) return "perft did not restore the position";
    if (!board->isConsistent()) return "perft left the piece lists disagreeing with the squares";

    board->generateMoves();
    std::ostringstream out;
    checkGameEnd(*board, out);
    if (!(detail::positionOf(*board) == before)) return "checkGameEnd changed the position";
    const std::string verdict = out.str();
    const bool noMoveLeft = verdict.find("mated") != std::string::npos || verdict.find("Stalemate") != std::string::npos;
    if (noMoveLeft != (legalMoves == 0)) return "checkGameEnd and perft disagree on whether a legal move exists";
    return {};
}

// A fuzz target turns a problem into a crash, so that libFuzzer keeps the
// input that showed it.
inline void crashOnProblem(const std::string& problem) {
    if (problem.empty()) return;
    std::fprintf(stderr, "kestrova fuzz: %s\n", problem.c_str());
    std::abort();
}

}  // namespace kestrova::fuzz
