// UCI's options: the lines "uci" announces them with, and "setoption" read
// into the values the engine uses. A value outside an option's range is
// taken as the nearest one it allows, and a value that is no value of the
// option leaves it as it was; either is said in an info string.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "driver/engine.h"

namespace kestrova {

struct UciOptions {
    // The transposition table's megabytes; 0 is the search without one.
    static constexpr int DEFAULT_HASH_MB = TranspositionTable::DEFAULT_MB;
    static constexpr int MOST_HASH_MB = TranspositionTable::MOST_MB;
    // A controller reads its clock a little after the engine answers and
    // pipes take their time: taken off every budget, this many milliseconds
    // keep a controller with no margin of its own from seeing a late move.
    static constexpr int DEFAULT_MOVE_OVERHEAD_MS = 30;
    static constexpr int MOST_MOVE_OVERHEAD_MS = 5000;

    int hashMb = DEFAULT_HASH_MB;
    int multiPv = 1;
    bool ponder = false;
    int moveOverheadMs = DEFAULT_MOVE_OVERHEAD_MS;
    bool ownBook = true;
    // Chess960 positions and castling written as king takes rook.
    bool chess960 = false;
    // UCI_LimitStrength, UCI_Elo and Seed (0: a seed drawn for the run).
    StrengthLevel strength;
    static constexpr int MOST_SEED = 2147483647;

    // The "option" lines of the answer to "uci".
    static void announce(std::ostream& out);
    // Carries out "setoption" with its arguments (the line after the word);
    // Hash and Clear Hash act on the engine's transposition table at once
    // (a "setoption" heard while a search runs waits for its end). Returns
    // what is to be said in info strings.
    std::vector<std::string> set(std::string_view arguments, Engine& engine);
};

}  // namespace kestrova
