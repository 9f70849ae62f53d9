// The helpers' threads: made once, asleep between searches, woken for each
// search and waited for at its end.
#include "search/helper_threads.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "board/board.h"
#include "search/search.h"

namespace kestrova {

void DepthsInProgress::reset(int threadCount) {
    for (std::atomic<int>& count : searching) count.store(0, std::memory_order_relaxed);
    crowd = std::max(1, threadCount / 2);
}

void DepthsInProgress::enter(int depth) { searching[std::min(depth, MAX_PLY)].fetch_add(1, std::memory_order_relaxed); }

void DepthsInProgress::leave(int depth) { searching[std::min(depth, MAX_PLY)].fetch_sub(1, std::memory_order_relaxed); }

int DepthsInProgress::enterNextFor(int finished) {
    int depth = finished + 1;
    while (depth < LEAF_PLY && searching[depth].load(std::memory_order_relaxed) >= crowd) ++depth;
    if (depth > LEAF_PLY) return MAX_PLY;
    enter(depth);
    return depth;
}

// A helper's searcher reports to no one and never opens the book; its board
// scores quiet moves by its searcher's history table.
struct HelperThreads::Helper {
    explicit Helper(OpeningBook& book)
        : search(std::make_unique<Search>(book, silent)), board(std::make_unique<Board>(search->historyScores)) {}

    SilentReporter silent;
    std::unique_ptr<Search> search;
    std::unique_ptr<Board> board;
    std::thread thread;
};

HelperThreads::HelperThreads(OpeningBook& openingBook) : book(openingBook) {}

HelperThreads::~HelperThreads() { endAll(); }

int HelperThreads::resize(int count) {
    endAll();
    try {
        helpers.reserve(static_cast<std::size_t>(count));
        while (static_cast<int>(helpers.size()) < count) {
            auto helper = std::make_unique<Helper>(book);
            helper->thread = std::thread(&HelperThreads::serve, this, std::ref(*helper), searchNumber);
            helpers.push_back(std::move(helper));
        }
    } catch (const std::exception&) {
        // Out of memory or of threads: the helpers made so far serve. Room
        // in the list is made first, so a helper whose thread has started
        // always gets into it.
    }
    return this->count();
}

void HelperThreads::endAll() {
    {
        std::lock_guard<std::mutex> guard(lock);
        ending = true;
    }
    wake.notify_all();
    for (const auto& helper : helpers) helper->thread.join();
    helpers.clear();
    ending = false;
}

void HelperThreads::start(const Board& root, TranspositionTable& table, const RootMoveChoice& choice) {
    depthsInProgress.reset(count() + 1);
    stopRequested.store(false, std::memory_order_relaxed);
    std::unique_lock<std::mutex> guard(lock);
    request = {&root, &table, &choice, &stopRequested, &depthsInProgress};
    copying = searching = count();
    ++searchNumber;
    wake.notify_all();
    answered.wait(guard, [&] { return copying == 0; });
}

void HelperThreads::stop() {
    stopRequested.store(true, std::memory_order_relaxed);
    std::unique_lock<std::mutex> guard(lock);
    answered.wait(guard, [&] { return searching == 0; });
}

std::int64_t HelperThreads::nodes() const {
    std::int64_t sum = 0;
    for (const auto& helper : helpers) sum += helper->search->nodesCounted();
    return sum;
}

// A helper made after some searches waits for the next one: the searches
// before it are none of its business.
void HelperThreads::serve(Helper& helper, std::uint64_t served) {
    for (;;) {
        HelpRequest given;
        {
            std::unique_lock<std::mutex> guard(lock);
            wake.wait(guard, [&] { return ending || searchNumber != served; });
            if (ending) return;
            served = searchNumber;
            given = request;
        }
        helper.search->beginHelping(given, *helper.board);
        {
            std::lock_guard<std::mutex> guard(lock);
            if (--copying == 0) answered.notify_all();
        }
        helper.search->help();
        {
            std::lock_guard<std::mutex> guard(lock);
            if (--searching == 0) answered.notify_all();
        }
    }
}

}  // namespace kestrova
