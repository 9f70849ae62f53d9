#include "driver/uci_go.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "board/types.h"
#include "driver/command_text.h"
#include "search/search.h"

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

// How a number word reads: a number, a whole number too long for any limit
// (and which way), or no number at all.
enum class Reading { NUMBER, TOO_LARGE, TOO_SMALL, NOT_A_NUMBER };

template <typename Integer>
Reading readWord(std::string_view word, Integer& value) {
    if (parseNumber(word, value)) return Reading::NUMBER;
    const bool negative = word.starts_with('-');
    if (negative || word.starts_with('+')) word.remove_prefix(1);
    if (word.empty() || word.find_first_not_of("0123456789") != std::string_view::npos) return Reading::NOT_A_NUMBER;
    return negative ? Reading::TOO_SMALL : Reading::TOO_LARGE;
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
    Integer read = 0;
    const std::string_view word = words[++i];
    const std::string said = "go " + keyword + " " + shortened(word);
    switch (readWord(word, read)) {
        case Reading::NUMBER:
            if (read >= least) {
                value = std::min(read, most);
                return;
            }
            [[fallthrough]];
        case Reading::TOO_SMALL:
            value = least;
            problems.push_back(said + " is below " + std::to_string(least) + ", taken as " + std::to_string(least));
            return;
        case Reading::TOO_LARGE:
            value = most;
            problems.push_back(said + " is too large, taken as " + std::to_string(most));
            return;
        case Reading::NOT_A_NUMBER:
            problems.push_back(said + " is not a number from " + std::to_string(least) + " up, and is passed over");
            return;
    }
}

}  // namespace

// A clock below zero is reported so by a controller whose engine has
// overstepped it: a clock with nothing left, as 0 is. A moves-to-go of 0 is
// no count, the rest of the game one period, and one below it is taken so
// too: the nearest count, 1, would spend half the clock on this move.
GoCommand parseGo(std::string_view arguments) {
    constexpr std::int64_t MOST_NODES = std::numeric_limits<std::int64_t>::max();
    constexpr int MOST_COUNT = std::numeric_limits<int>::max();
    GoCommand go;
    const std::vector<std::string_view> words = wordsOf(arguments);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (word == "wtime") {
            readNumber<std::int64_t>(words, i, 0, LONGEST_MS, go.timeMs[WHITE], go.problems);
        } else if (word == "btime") {
            readNumber<std::int64_t>(words, i, 0, LONGEST_MS, go.timeMs[BLACK], go.problems);
        } else if (word == "winc") {
            readNumber<std::int64_t>(words, i, 0, LONGEST_MS, go.incrementMs[WHITE], go.problems);
        } else if (word == "binc") {
            readNumber<std::int64_t>(words, i, 0, LONGEST_MS, go.incrementMs[BLACK], go.problems);
        } else if (word == "movestogo") {
            readNumber(words, i, 0, MOST_COUNT, go.movesToGo, go.problems);
        } else if (word == "movetime") {
            readNumber<std::int64_t>(words, i, 0, LONGEST_MS, go.moveTimeMs, go.problems);
        } else if (word == "depth") {
            readNumber(words, i, 1, DEEPEST_ASKED, go.depth, go.problems);
        } else if (word == "nodes") {
            readNumber<std::int64_t>(words, i, 1, MOST_NODES, go.nodes, go.problems);
        } else if (word == "mate") {
            readNumber(words, i, 1, MOST_COUNT, go.mate, go.problems);
        } else if (word == "infinite") {
            go.infinite = true;
        } else if (word == "ponder") {
            go.ponder = true;
        } else if (word == "searchmoves") {
            go.searchMoves = true;
            while (i + 1 < words.size() && !isKeyword(words[i + 1])) ++i;
        } else {
            go.problems.push_back("go does not know " + shortened(word) + ", and is passed over");
        }
    }
    return go;
}

}  // namespace kestrova
