// The searcher: iterative deepening as a limits record asks, negamax
// alpha-beta with a check extension, and a quiescence search over captures,
// ordered by the previous principal variation, capture values and a history
// table.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "board/board.h"
#include "search/helper_threads.h"
#include "search/limits.h"
#include "search/report.h"
#include "search/root_moves.h"
#include "search/score.h"
#include "search/strength.h"
#include "search/time_manager.h"
#include "search/transposition_table.h"

namespace kestrova {

class OpeningBook;

// Called by the search, on its own thread, when input has arrived while it
// searches; true stops the search as an exhausted clock does.
using InputHook = bool (*)(void* owner);

constexpr int PV_BONUS = 1000000;
// The table's move is tried before the previous principal variation's.
constexpr int TABLE_BONUS = 2 * PV_BONUS;
// Half-moves without a capture or pawn move that make a draw.
constexpr int FIFTY_MOVE_PLIES = 100;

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

// One searcher for the whole run. The principal variation and the history
// table are cleared at every search; the time manager's iteration timings
// persist for the whole run. With more than one thread it is the main
// search, and helpers (search/helper_threads.h) search beside it.
class Search {
public:
    Search(OpeningBook& book, SearchReporter& reporter);

    // Chooses a move for the board as the limits ask, reporting every
    // iteration it finishes. A book move, when the limits allow one and the
    // book knows one, is chosen without a search.
    void go(const SearchLimits& limits, Board& board);
    // go to a fixed depth, with a clock when timeMs is not 0: the bench's
    // and the tests' search.
    void thinkToDepth(int maxDepth, std::int64_t timeMs, Board& board);
    // go as xboard's analysis: every depth up to MAX_ANALYSIS_DEPTH, no clock
    // and no book. Only the input hook ends it early.
    void analyse(Board& board);
    // The move pondered on was played: the search goes on against the move
    // time or the clock of its limits, from now.
    void ponderHit();

    // The threads a search runs on, the main one included: one until this
    // sets more. Their boards and searchers are made here, and their
    // threads wait between searches. Returns how many there are: fewer
    // than asked when the machine cannot start that many. Between searches
    // only. Helpers search only with the table, which they share.
    int setThreads(int count);
    // The nodes of the search in progress or the last one, every thread's.
    std::int64_t nodesOfAllThreads() const;

    // A helper's part (search/helper_threads.h): takes over the request's
    // root on its own board, then searches it iteration after iteration
    // until it is told to stop or the ply limit is reached.
    void beginHelping(const HelpRequest& request, Board& own);
    void help();
    // A helper's nodes as it last counted them for the main search.
    std::int64_t nodesCounted() const { return countedNodes.load(std::memory_order_relaxed); }

    // Where the analysis stands; cheap enough to ask from the input hook.
    SearchStatus status() const;
    // Where the search reads the clock it also looks at *pending, and while
    // that is true it asks hook(owner) whether to stop. Null for no hook.
    void setInputHook(const std::atomic<bool>* pending, InputHook hook, void* owner);

    // The move the last search chose, none when the root had no legal move.
    std::optional<Move> bestMove() const;
    // The move the last search expects in reply: the second move of its
    // principal variation, when it has one.
    std::optional<Move> expectedReply() const;
    // Whether the last search's move came from the book.
    bool choseFromBook() const { return bookMoveChosen; }
    // The level of the rows the last search played at, none from their top
    // up; and the
    // move's budget its answer may take a share of, 0 when it has none.
    const Level* playedAtLevel() const { return level ? &*level : nullptr; }
    std::int64_t moveBudgetMs() const { return time.budgetMs(); }

    // The transposition table, empty (and unused) until it is sized. A
    // search at a level of the rows, or at their top, leaves it alone.
    TranspositionTable& transpositionTable() { return transpositions; }

    // The search itself, on `board` at its current ply; searchRoot at the
    // root, with the whole window.
    int searchRoot(int depth);
    int search(int alpha, int beta, int depth);
    int quiesce(int alpha, int beta);
    // Swaps the best-scored remaining move of the ply into slot i.
    void pickMove(int i);
    // Gives the previous principal variation's move of this ply a bonus.
    void sortPv();
    // Gives the table's move of this ply its bonus.
    void orderTableMove(const Move& stored);

    Move pv[MAX_PLY][MAX_PLY] = {};
    std::int64_t nodes = 0;
    std::int64_t startTime = 0;
    int pvLength[MAX_PLY] = {};
    HistoryTable historyScores = {};

    Board* board = nullptr;
    int iterationDepth = 0;
    bool followPv = false;

    // An iteration cannot be told in advance how long it will take; one can
    // take a hundred times its prediction, and the clock would fall. Past
    // stopAt the search gives up the iteration it is in, as it does past
    // nodeLimit nodes.
    static constexpr std::int64_t NEVER = TimeManager::NEVER;
    std::int64_t stopAt = NEVER;
    std::int64_t nodeLimit = NEVER;
    bool stopped = false;

private:
    static constexpr int NO_DRAW_FLOOR = 1 << 30;
    void storeNode(int depth, TableBound bound, int score, const Move& best, int floorAbove);
    bool probeBook();
    void startSearch(const SearchLimits& limits, Board& searched);
    void playLevelLine();
    int searchIteration();
    int searchLines();
    void deepen();
    void keepAMoveAfterStop();
    void reportChosenMove(bool moveFound);
    void announceRootMove(const Move& move, int number);
    int movesFinishedAtRoot(int slot) const;
    void report(int score);
    void reportLine(int depth, const Move* line, int length, int score, int index);
    int hashfull() const;
    // The deepest ply a node of this iteration reached, quiescence
    // included. Every node sets its ply's line length as it begins, so the
    // deepest length set since the iteration began tells, and the nodes pay
    // nothing for it.
    void forgetDeepestPly();
    int deepestPly() const;
    void updatePv(const Move& move);
    bool mustStop();
    bool stopIsDue();
    bool inputAsksToStop();
    void deepenWithHelpers(const SearchLimits& limits);

    OpeningBook& book;
    SearchReporter& reporter;
    TimeManager time;
    // The table, and while a search runs, the table it uses (none when it
    // is empty or the search plays at a level).
    TranspositionTable transpositions;
    TranspositionTable* tableInUse = nullptr;
    // The lowest history index that a draw found below the node being
    // searched looked back to (search.cpp, storeNode).
    int drawFloor = NO_DRAW_FLOOR;
    const std::atomic<bool>* inputPending = nullptr;
    InputHook inputHook = nullptr;
    void* inputOwner = nullptr;

    // The root's moves: those the search may play, their lines, and for an
    // analysis the legal ones, for its status. An analysis also keeps the
    // history length at the root, where the move being searched is recorded
    // while it is on the board; the time of its end freezes the status of a
    // finished analysis.
    RootMoves root;
    int rootHistoryLength = 0;

    // The helpers, none until more than one thread is set; those searching
    // beside the search in progress (or the last one), none when it searches
    // alone. A helper's searcher has instead what it was asked: when to stop,
    // where its nodes are counted, the depths in progress.
    std::unique_ptr<HelperThreads> helpers;
    HelperThreads* helpersInSearch = nullptr;
    const std::atomic<bool>* helperStop = nullptr;
    std::atomic<std::int64_t> countedNodes{0};
    DepthsInProgress* depthsInProgress = nullptr;

    // A search at a level drawn from the rows, from the start of the search
    // on; and the depth and nodes the strength allows (none at full).
    std::optional<Level> level;
    LevelBounds strengthBounds;

    // The score of the root's best move so far in the iteration in
    // progress, the best line the last report gave, and whether the book
    // chose the move.
    int rootScore = 0;
    Move lastReportedLine[MAX_PLY] = {};
    int lastReportedLength = 0;
    int lastFinishedPvLength = 0;
    int lastFinishedDepth = 0;
    bool bookMoveChosen = false;
    bool analysing = false;
    std::int64_t analysisEndMs = 0;
};

// Milliseconds of a steady wall clock.
std::int64_t nowMs();

}  // namespace kestrova
