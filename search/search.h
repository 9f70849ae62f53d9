// The searcher: iterative deepening against the clock or to a fixed depth,
// negamax alpha-beta with a check extension, and a quiescence search over
// captures, ordered by the previous principal variation, capture values and a
// history table.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <optional>

#include "board/board.h"

namespace kestrova {

class OpeningBook;

// Called by the search, on its own thread, when input has arrived while it
// searches; true stops the search as an exhausted clock does.
using InputHook = bool (*)(void* owner);

constexpr int MATE_SCORE = 10000;
constexpr int PV_BONUS = 1000000;
// Deepest iteration of a search against the clock.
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

// An analysis as a status request sees it: while it searches, the iteration
// in progress; once it has ended by itself, the last iteration it finished.
struct SearchStatus {
    std::int64_t elapsedMs = 0;
    std::int64_t nodes = 0;
    int depth = 0;
    int movesLeft = 0;            // legal root moves not yet finished at this depth
    int totalMoves = 0;           // legal root moves in all
    std::optional<Move> current;  // the root move being searched
};

// How a finished iteration is reported: xboard's thinking line or UCI's
// info line.
enum class ThinkingFormat { XBOARD, UCI };

// A search bounded from outside rather than by a game clock: a depth, a time
// it may take, a number of nodes, or nothing at all (until it is stopped).
struct SearchLimits {
    int maxDepth = MAX_TIMED_DEPTH;
    std::int64_t moveTimeMs = -1;  // negative: no time limit
    std::int64_t maxNodes = -1;    // negative: no node limit
};

// One searcher for the whole run. The principal variation and the history
// table are cleared at every search; the iteration-timing tables persist for
// the whole run, so predictions carry over from move to move and game to game.
class Search {
public:
    Search(std::ostream& out, OpeningBook& book);

    // Chooses a move against the clock; all times in milliseconds.
    void think(int post, int movesDone, std::int64_t incrementMs, int movesPerControl, std::int64_t timeMs,
               Board& board);
    // Chooses a move by searching every depth up to maxDepth; with a clock
    // (timeMs not 0) it gives up where think would.
    void thinkToDepth(int post, int maxDepth, std::int64_t timeMs, Board& board);
    // Analysis: iteration after iteration up to MAX_ANALYSIS_DEPTH, with no
    // clock and no book, a thinking line after every finished iteration.
    // Only the input hook ends it early.
    void analyse(Board& board);
    // Where the analysis stands; cheap enough to ask from the input hook.
    SearchStatus status() const;
    // Iterates up to the limits' depth, or until a mate is found, and gives up
    // the iteration in progress once the time or the nodes have run out.
    void thinkWithin(int post, const SearchLimits& limits, Board& board);
    // Where the search reads the clock it also looks at *pending, and while
    // that is true it asks hook(owner) whether to stop. Null for no hook.
    void setInputHook(const std::atomic<bool>* pending, InputHook hook, void* owner);

    // The move the last search chose, none when the root had no legal move.
    std::optional<Move> bestMove() const;

    // The search itself, on `board` at its current ply.
    int search(int alpha, int beta, int depth);
    int quiesce(int alpha, int beta);
    // Swaps the best-scored remaining move of the ply into slot i.
    void pickMove(int i);
    // Gives the previous principal variation's move of this ply a bonus.
    void sortPv();

    // The budget in milliseconds for one move.
    static std::int64_t moveBudget(int movesDone, std::int64_t incrementMs, int movesPerControl,
                                   std::int64_t timeMs);

    Move pv[MAX_PLY][MAX_PLY] = {};
    std::int64_t nodes = 0;
    std::int64_t startTime = 0;
    int pvLength[MAX_PLY] = {};
    HistoryTable historyScores = {};

    // Iteration timing per depth: the last three durations (ms), the slot the
    // next one overwrites, the predicted duration, and whether ever measured.
    int depthTimes[MAX_PLY][3] = {};
    int depthTimeNext[MAX_PLY] = {};
    int depthEstimate[MAX_PLY] = {};
    bool depthMeasured[MAX_PLY] = {};

    Board* board = nullptr;
    int iterationDepth = 0;
    bool followPv = false;

    // An iteration cannot be told in advance how long it will take; one can
    // take a hundred times its prediction, and the clock would fall. Past
    // stopAt the search gives up the iteration it is in.
    static constexpr std::int64_t NEVER = INT64_MAX;
    std::int64_t stopAt = NEVER;
    std::int64_t nodeLimit = NEVER;
    bool stopped = false;
    ThinkingFormat thinkingFormat = ThinkingFormat::XBOARD;

private:
    bool probeBook();
    void startSearch(Board& searched, std::int64_t start, std::int64_t timeMs);
    int searchIteration();
    bool deepenTo(int post, int maxDepth, bool endEarly);
    void keepAMoveAfterStop();
    void recordRootMoves();
    int movesFinishedAtRoot(int slot) const;
    void recordIterationTime(int elapsedMs, int depth);
    void printThinkingLine(int score, std::int64_t since);
    void printInfoLine(int score, std::int64_t since);
    void updatePv(const Move& move);
    bool outOfTime();
    bool inputAsksToStop();

    std::ostream& out;
    OpeningBook& book;
    const std::atomic<bool>* inputPending = nullptr;
    InputHook inputHook = nullptr;
    void* inputOwner = nullptr;

    // What an analysis keeps for its status, set once at its start so that
    // the search itself does no bookkeeping: the legal root moves as a mask of
    // target squares per from-square, their number, and the history length at
    // the root, where the move being searched is recorded while it is on the
    // board. The time of the end freezes the status of a finished analysis.
    std::uint64_t rootLegalTargets[64] = {};
    int rootMoveCount = 0;
    int rootHistoryLength = 0;
    bool analysing = false;
    std::int64_t analysisEndMs = 0;
};

// Milliseconds of a steady wall clock.
std::int64_t nowMs();

}  // namespace kestrova
