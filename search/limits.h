// What a search is asked for. Each protocol fills one record from its own
// commands; the search obeys it, and the time manager turns it into the times
// the search keeps to.
#pragma once

#include <cstdint>
#include <optional>

#include "board/board.h"
#include "search/strength.h"

namespace kestrova {

// Deepest iteration of a search that has no depth limit of its own.
constexpr int MAX_TIMED_DEPTH = 31;
// Deepest iteration of an analysis: every line of it already runs into the
// ply limit, where nodes are scored by the static evaluation.
constexpr int MAX_ANALYSIS_DEPTH = LEAF_PLY;

// The longest time the clock arithmetic takes, some 36 million years: the
// clock's reading plus such a time, or two such times added, stay far inside
// 64 bits. Given as long as that, a search runs until it is stopped.
constexpr std::int64_t LONGEST_MS = std::int64_t{1} << 60;
// The deepest search a command can ask for. No line is searched past the ply
// limit however deep the iteration; the bound keeps the count of iterations
// far from overflowing.
constexpr int DEEPEST_ASKED = 1000;

// Most lines a search shows at once: more than any position has legal moves.
constexpr int MAX_LINES = 256;

// How a search on the clock finds its move's time. A budget the move keeps
// to, iterations beginning only while their predicted time fits it: the
// rule xboard's controllers have always seen. Or a target the search
// stretches while its best move is in doubt, an iteration given up at a
// hard limit a few times the target: more of the clock goes to the moves
// that need it. A level below full strength keeps to the budget either way,
// its time being a person's.
enum class ClockUse { BUDGET, TARGET_AND_LIMIT };

// Root moves the controller chose to search alone; none chosen means all.
struct RootMoveChoice {
    Move moves[MAX_POSITION_MOVES] = {};
    int count = 0;

    bool contains(const Move& move) const {
        for (int i = 0; i < count; ++i)
            if (moves[i].sameMove(move)) return true;
        return false;
    }
};

struct SearchLimits {
    static constexpr std::int64_t NONE = -1;

    // Limits set from outside. With none of them and no clock the search
    // runs until it is stopped, a mate is found or MAX_TIMED_DEPTH is done.
    int depth = 0;                   // iterations to search; 0: none asked for
    int mate = 0;                    // moves to a mate looked for; 0: none
    std::int64_t nodes = NONE;       // the nodes it may count
    std::int64_t moveTimeMs = NONE;  // the time it may take

    // The engine's clock: what is left (none: no clock given; 0 under xboard:
    // none set yet), the increment per move, the moves of the period (0: the
    // rest of the game is one) and how many of them the engine has played.
    std::optional<std::int64_t> clockMs;
    std::int64_t incrementMs = 0;
    int movesPerControl = 0;
    int movesDone = 0;
    ClockUse clockUse = ClockUse::BUDGET;

    // Until stopped, whatever it finds; on the opponent's time, until the
    // controller says the expected move was played (then the clock or the
    // move time applies from there) or stops it.
    bool infinite = false;
    bool ponder = false;
    // xboard's analysis: every depth to the deepest, no end at a mate, and
    // the legal root moves kept for the status it is asked for.
    bool analysis = false;
    // Whether a book move, when the book knows one, is played without a
    // search. Each front end decides it in one place.
    bool useBook = false;

    // The best root moves to show, each with its own line and a true score
    // (1: the best move alone), and the root moves to choose among.
    int multiPv = 1;
    RootMoveChoice searchMoves;
    // Taken off every budget and move time: what the controller's own
    // reading of the clock and the pipe between them cost.
    std::int64_t moveOverheadMs = 0;
    // The strength to play at; unlimited by default. An analysis is always
    // at full strength.
    StrengthLevel strength;
};

}  // namespace kestrova
