// Reading xboard's thinking lines out of a transcript: depth, score,
// centiseconds and nodes, then the moves of the principal variation in
// coordinate notation. Anything else (a move, a hint, a result line) is no
// thinking line.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/notation.h"
#include "tests/transcript.h"

namespace kestrova {

struct ThinkingLine {
    int depth = 0;
    int score = 0;
    long long centiseconds = 0;
    long long nodes = 0;
    std::vector<std::string> pv;
};

inline std::optional<ThinkingLine> thinkingLine(const std::string& line) {
    std::istringstream words(line);
    long long depth = 0, score = 0;
    ThinkingLine read;
    if (!(words >> depth >> score >> read.centiseconds >> read.nodes) || depth < 1 || read.centiseconds < 0 ||
        read.nodes < 1)
        return std::nullopt;
    for (std::string move; words >> move;) {
        int from = 0, to = 0;
        if (move.size() < 4 || move.size() > 5 || !parseSquares(move, from, to)) return std::nullopt;
        read.pv.push_back(move);
    }
    read.depth = static_cast<int>(depth);
    read.score = static_cast<int>(score);
    return read;
}

inline bool isThinkingLine(const std::string& line) { return thinkingLine(line).has_value(); }

inline std::vector<ThinkingLine> thinkingLines(std::string_view text) {
    std::vector<ThinkingLine> found;
    for (const std::string& line : linesOf(std::string(text)))
        if (std::optional<ThinkingLine> read = thinkingLine(line)) found.push_back(*read);
    return found;
}

// The transcript with each thinking line's time as "_", the one thing two
// runs may differ in.
inline std::string withoutThinkingTimes(const std::string& text) {
    std::string result;
    for (const std::string& line : linesOf(text)) {
        std::istringstream words(line);
        std::string depth, score, time, rest;
        if (isThinkingLine(line) && words >> depth >> score >> time && std::getline(words, rest))
            result += depth + " " + score + " _" + rest + "\n";
        else result += line + "\n";
    }
    return result;
}

}  // namespace kestrova
