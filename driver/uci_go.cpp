#include "driver/uci_go.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "board/types.h"
#include "driver/command_text.h"

namespace kestrova {

namespace {

constexpr std::array<std::string_view, 12> KEYWORDS = {"wtime",     "btime",    "winc",   "binc",
                                                       "movestogo", "movetime", "depth",  "nodes",
                                                       "mate",      "infinite", "ponder", "searchmoves"};

bool isKeyword(std::string_view word) { return std::find(KEYWORDS.begin(), KEYWORDS.end(), word) != KEYWORDS.end(); }

std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    Words reader(text);
    for (std::string_view word; reader.next(word);) words.push_back(word);
    return words;
}

// Reads the number after a keyword into `value`, held between `least` and
// `most`. A number below `least`, or too long to read, is taken as the
// nearest value that can be, so that a bounded search stays bounded, and
// the problem is noted; a number above `most` is just held to it, since it
// means no more than `most` does. A word that is no number at all leaves
// `value` as it was, with the problem noted.
template <typename Integer>
void readNumber(const std::vector<std::string_view>& words, std::size_t& i, Integer least, Integer most, Integer& value,
                std::vector<std::string>& problems) {
    const std::string keyword(words[i]);
    if (i + 1 >= words.size() || isKeyword(words[i + 1])) {
        problems.push_back("go " + keyword + " needs a number, and is passed over");
        return;
    }
    const std::string_view word = words[++i];
    const std::string said = "go " + keyword + " " + quoted(word);
    const BoundedNumber<Integer> read = readBoundedNumber(word, least, most);
    switch (read.reading) {
        case BoundedNumber<Integer>::IN_RANGE: value = read.value; return;
        case BoundedNumber<Integer>::ABOVE:
            value = most;
            if (read.tooLong) problems.push_back(said + " is too large, taken as " + std::to_string(most));
            return;
        case BoundedNumber<Integer>::BELOW:
            value = least;
            problems.push_back(said + " is below " + std::to_string(least) + ", taken as " + std::to_string(least));
            return;
        case BoundedNumber<Integer>::NOT_A_NUMBER:
            problems.push_back(said + " is not a number from " + std::to_string(least) + " up, and is passed over");
            return;
    }
}

// A clock below zero is reported so by a controller whose engine has
// overstepped it: a clock with nothing left, as 0 is. Only the clock of the
// side to move is the engine's; both are read, so that both are checked.
void readTime(const std::vector<std::string_view>& words, std::size_t& i, bool ours, std::int64_t& time,
              std::vector<std::string>& problems) {
    std::int64_t read = SearchLimits::NONE;
    readNumber<std::int64_t>(words, i, 0, LONGEST_MS, read, problems);
    if (ours && read != SearchLimits::NONE) time = read;
}

// Under UCI the clock always runs, and at 0 it has nothing left: held at
// the one millisecond the clock arithmetic counts as a clock, the search
// gives up at its first look at the clock (the first legal move in the
// search's order at worst).
void readClock(const std::vector<std::string_view>& words, std::size_t& i, bool ours,
               std::optional<std::int64_t>& clock, std::vector<std::string>& problems) {
    std::int64_t read = SearchLimits::NONE;
    readTime(words, i, ours, read, problems);
    if (read != SearchLimits::NONE) clock = std::max<std::int64_t>(read, 1);
}

}  // namespace

// A moves-to-go of 0 is no count, the rest of the game one period, and one
// below it is taken so too: the nearest count, 1, would spend half the clock
// on this move.
GoCommand parseGo(std::string_view arguments, int sideToMove) {
    constexpr std::int64_t MOST_NODES = std::numeric_limits<std::int64_t>::max();
    constexpr int MOST_COUNT = std::numeric_limits<int>::max();
    GoCommand go;
    SearchLimits& limits = go.limits;
    const bool white = sideToMove == WHITE;
    const std::vector<std::string_view> words = wordsOf(arguments);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (word == "wtime") {
            readClock(words, i, white, limits.clockMs, go.problems);
        } else if (word == "btime") {
            readClock(words, i, !white, limits.clockMs, go.problems);
        } else if (word == "winc") {
            readTime(words, i, white, limits.incrementMs, go.problems);
        } else if (word == "binc") {
            readTime(words, i, !white, limits.incrementMs, go.problems);
        } else if (word == "movestogo") {
            readNumber(words, i, 0, MOST_COUNT, limits.movesPerControl, go.problems);
        } else if (word == "movetime") {
            readNumber<std::int64_t>(words, i, 0, LONGEST_MS, limits.moveTimeMs, go.problems);
        } else if (word == "depth") {
            readNumber(words, i, 1, DEEPEST_ASKED, limits.depth, go.problems);
        } else if (word == "nodes") {
            readNumber<std::int64_t>(words, i, 1, MOST_NODES, limits.nodes, go.problems);
        } else if (word == "mate") {
            readNumber(words, i, 1, MOST_COUNT, limits.mate, go.problems);
        } else if (word == "infinite") {
            limits.infinite = true;
        } else if (word == "ponder") {
            limits.ponder = true;
        } else if (word == "searchmoves") {
            while (i + 1 < words.size() && !isKeyword(words[i + 1])) go.searchMoveTexts.push_back(words[++i]);
        } else {
            go.problems.push_back("go does not know " + quoted(word) + ", and is passed over");
        }
    }
    return go;
}

}  // namespace kestrova
