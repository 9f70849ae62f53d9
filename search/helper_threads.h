// The threads that help a search: each searches the main search's root on a
// board of its own, with its own lines and history table, and shares only
// the transposition table with it. What a helper learns reaches the main
// search through the table alone; the main search decides the move, reports
// it and keeps to the limits. The helpers are made when the number of threads
// is set and wait, asleep, between searches.
//
// The helpers spread over the depths: a helper about to begin an iteration
// passes over a depth that half the threads already search. So while the
// main search works at one depth, helpers work at it and one or two deeper,
// and the main search meets their results in the table as it gets there.
// Threads all at the same depth would mostly walk the same tree in the same
// order, one behind another.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "board/types.h"

namespace kestrova {

class Board;
class OpeningBook;
class TranspositionTable;
struct RootMoveChoice;

// The most threads a search runs on, the main one included. The WebAssembly
// module searches on one: its threads are Web Workers, which the page would
// have to provide for in advance.
#ifdef __EMSCRIPTEN__
constexpr int MOST_THREADS = 1;
#else
constexpr int MOST_THREADS = 64;
#endif

// How many threads search each depth at the moment, the main one included.
class DepthsInProgress {
public:
    void reset(int threadCount);
    // The main search begins and leaves its iterations in order.
    void enter(int depth);
    void leave(int depth);
    // A helper's next iteration after `finished`: the first depth past it
    // that fewer than half of the threads search, entered. MAX_PLY when no
    // depth below the ply limit is left.
    int enterNextFor(int finished);

private:
    std::atomic<int> searching[MAX_PLY + 1] = {};
    int crowd = 1;
};

// What every helper is given for one search.
struct HelpRequest {
    const Board* root = nullptr;
    TranspositionTable* table = nullptr;
    const RootMoveChoice* choice = nullptr;
    const std::atomic<bool>* stop = nullptr;
    DepthsInProgress* depths = nullptr;
};

class HelperThreads {
public:
    explicit HelperThreads(OpeningBook& book);
    ~HelperThreads();
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

    // Ends the helpers there are and makes `count` new ones, each with its
    // board and searcher; fewer when the machine cannot start that many.
    // Returns how many there are. Between searches only.
    int resize(int count);
    int count() const { return static_cast<int>(helpers.size()); }

    // Sets every helper searching a copy of `root` (at its ply 0) with the
    // shared table and the controller's choice of root moves; returns once
    // each has taken its copy, so the root may then change.
    void start(const Board& root, TranspositionTable& table, const RootMoveChoice& choice);
    // Tells the helpers to stop, and returns once each has left its search.
    void stop();
    // The nodes the helpers searched since they started: while they search,
    // as each last counted them (every thousand nodes or so); exact once
    // they have stopped.
    std::int64_t nodes() const;
    // The main search's iterations, counted with the helpers'.
    DepthsInProgress& depths() { return depthsInProgress; }

private:
    struct Helper;
    void serve(Helper& helper, std::uint64_t served);
    void endAll();

    OpeningBook& book;
    std::vector<std::unique_ptr<Helper>> helpers;
    DepthsInProgress depthsInProgress;
    HelpRequest request;
    std::atomic<bool> stopRequested{false};

    // The helpers wait for a new search number (or the end) under the lock;
    // the main thread waits for all of them to have copied the root, and
    // then for all of them to have stopped.
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable answered;
    std::uint64_t searchNumber = 0;
    bool ending = false;
    int copying = 0;
    int searching = 0;
};

}  // namespace kestrova
