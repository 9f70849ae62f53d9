#include "driver/uci_go.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "board/types.h"
#include "driver/command_text.h"

namespace kestrova {

namespace {

constexpr std::string_view BLANKS = " \t\f\v\n\r";
constexpr std::array<std::string_view, 12> KEYWORDS = {"wtime",     "btime",    "winc",   "binc",
                                                       "movestogo", "movetime", "depth",  "nodes",
                                                       "mate",      "infinite", "ponder", "searchmoves"};

bool isKeyword(std::string_view word) { return std::find(KEYWORDS.begin(), KEYWORDS.end(), word) != KEYWORDS.end(); }

std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::size_t pos = text.find_first_not_of(BLANKS); pos != std::string_view::npos;
         pos = text.find_first_not_of(BLANKS, pos)) {
        const std::size_t end = std::min(text.find_first_of(BLANKS, pos), text.size());
        words.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

std::string shortened(std::string_view text) {
    constexpr std::size_t MOST = 40;
    return text.size() <= MOST ? std::string(text) : std::string(text.substr(0, MOST)) + "...";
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
        problems.push_back("go " + keyword + " " + shortened(words[i]) + " is not a number" + range);
        return false;
    }
    value = read;
    return true;
}

// A clock may be reported below zero by a controller whose engine has
// overstepped it; that is a clock with nothing left.
void readClock(const std::vector<std::string_view>& words, std::size_t& i, std::int64_t& value,
               std::vector<std::string>& problems) {
    std::int64_t read = 0;
    if (readNumber<std::int64_t>(words, i, std::numeric_limits<std::int64_t>::min(), read, problems))
        value = std::max<std::int64_t>(read, 0);
}

}  // namespace

GoCommand parseGo(std::string_view arguments) {
    GoCommand go;
    const std::vector<std::string_view> words = wordsOf(arguments);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (word == "wtime") {
            readClock(words, i, go.timeMs[WHITE], go.problems);
        } else if (word == "btime") {
            readClock(words, i, go.timeMs[BLACK], go.problems);
        } else if (word == "winc") {
            readNumber<std::int64_t>(words, i, 0, go.incrementMs[WHITE], go.problems);
        } else if (word == "binc") {
            readNumber<std::int64_t>(words, i, 0, go.incrementMs[BLACK], go.problems);
        } else if (word == "movestogo") {
            readNumber(words, i, 1, go.movesToGo, go.problems);
        } else if (word == "movetime") {
            readNumber<std::int64_t>(words, i, 0, go.moveTimeMs, go.problems);
        } else if (word == "depth") {
            readNumber(words, i, 1, go.depth, go.problems);
        } else if (word == "nodes") {
            readNumber<std::int64_t>(words, i, 1, go.nodes, go.problems);
        } else if (word == "mate") {
            readNumber(words, i, 1, go.mate, go.problems);
        } else if (word == "infinite") {
            go.infinite = true;
        } else if (word == "ponder") {
            go.ponder = true;
        } else if (word == "searchmoves") {
            go.searchMoves = true;
            while (i + 1 < words.size() && !isKeyword(words[i + 1])) ++i;
        } else {
            go.problems.push_back("go does not know " + shortened(word));
        }
    }
    return go;
}

}  // namespace kestrova
