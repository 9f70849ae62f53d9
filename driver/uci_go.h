// The arguments of UCI's "go": the clocks, the limits and the modes, read
// word by word into the search's limits. A number too long or too small for
// its limit is taken as the nearest it can be, and a word that cannot be
// taken at all is skipped; both are reported. The search still runs, since
// the controller waits for its "bestmove".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "search/limits.h"

namespace kestrova {

struct GoCommand {
    // The clock and increment are those of `sideToMove`.
    SearchLimits limits;
    // The words after "searchmoves", for the caller to find on the board.
    std::vector<std::string_view> searchMoveTexts;
    // What was skipped or taken otherwise, one sentence each, for "info
    // string" lines.
    std::vector<std::string> problems;
};

// `arguments` is the line after the word "go".
GoCommand parseGo(std::string_view arguments, int sideToMove);

}  // namespace kestrova
