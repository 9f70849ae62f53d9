// The arguments of UCI's "go": the clocks, the limits and the modes, read
// word by word. A number too long or too small for its limit is taken as the
// nearest it can be, and a word that cannot be taken at all is skipped; both
// are reported. The search still runs, since the controller waits for its
// "bestmove".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

struct GoCommand {
    static constexpr std::int64_t NONE = -1;
    // Indexed by colour: white's clock and increment, then black's.
    std::int64_t timeMs[2] = {NONE, NONE};
    std::int64_t incrementMs[2] = {0, 0};
    int movesToGo = 0;  // 0: the rest of the game is one period
    std::int64_t moveTimeMs = NONE;
    int depth = 0;  // 0: no depth set
    std::int64_t nodes = NONE;
    int mate = 0;  // 0: no mate asked for
    bool infinite = false;
    bool ponder = false;
    bool searchMoves = false;  // moves to restrict the search to were named
    // What was skipped or taken otherwise, one sentence each, for "info
    // string" lines.
    std::vector<std::string> problems;
};

// `arguments` is the line after the word "go".
GoCommand parseGo(std::string_view arguments);

}  // namespace kestrova
