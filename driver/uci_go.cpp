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

// Reads the number after a keyword into `value` when it is at least
// `least`; otherwise `value` keeps what it had and the problem is noted.
template <typename Integer>
bool readNumber(const std::vector<std::string_view>& words, std::size_t& i, Integer least, Integer& value,
                std::vector<std::string>& problems) {
    const std::string keyword(words[i]);
    if (i + 1 >= words.size() || isKeyword(words[i + 1])) {
        problems.push_back("go " + keyword + " needs a number");
        return false;
    }
    Integer read = 0;
    ++i;
    if (!parseNumber(words[i], read) || read < least) {
        const std::string range =
            least == std::numeric_limits<Integer>::min() ? "" : " from " + std::to_string(least) + " up";
        problems.push_back("go " + keyword + " " + quoted(words[i]) + " is not a number" + range);
        return false;
    }
    value = read;
    return true;
}

// A clock may be reported below zero by a controller whose engine has
// overstepped it; that is a clock with nothing left. Only the clock of the
// side to move is the engine's.
void readClock(const std::vector<std::string_view>& words, std::size_t& i, bool ours,
               std::optional<std::int64_t>& clock, std::vector<std::string>& problems) {
    std::int64_t read = 0;
    if (readNumber<std::int64_t>(words, i, std::numeric_limits<std::int64_t>::min(), read, problems) && ours)
        clock = std::max<std::int64_t>(read, 0);
}

void readIncrement(const std::vector<std::string_view>& words, std::size_t& i, bool ours, std::int64_t& increment,
                   std::vector<std::string>& problems) {
    std::int64_t read = 0;
    if (readNumber<std::int64_t>(words, i, 0, read, problems) && ours) increment = read;
}

}  // namespace

GoCommand parseGo(std::string_view arguments, int sideToMove) {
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
            readIncrement(words, i, white, limits.incrementMs, go.problems);
        } else if (word == "binc") {
            readIncrement(words, i, !white, limits.incrementMs, go.problems);
        } else if (word == "movestogo") {
            readNumber(words, i, 1, limits.movesPerControl, go.problems);
        } else if (word == "movetime") {
            readNumber<std::int64_t>(words, i, 0, limits.moveTimeMs, go.problems);
        } else if (word == "depth") {
            readNumber(words, i, 1, limits.depth, go.problems);
        } else if (word == "nodes") {
            readNumber<std::int64_t>(words, i, 1, limits.nodes, go.problems);
        } else if (word == "mate") {
            readNumber(words, i, 1, limits.mate, go.problems);
        } else if (word == "infinite") {
            limits.infinite = true;
        } else if (word == "ponder") {
            limits.ponder = true;
        } else if (word == "searchmoves") {
            while (i + 1 < words.size() && !isKeyword(words[i + 1])) go.searchMoveTexts.push_back(words[++i]);
        } else {
            go.problems.push_back("go does not know " + quoted(word));
        }
    }
    return go;
}

}  // namespace kestrova
