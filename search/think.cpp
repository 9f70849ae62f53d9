// Iterative deepening as the limits ask: the book first, then one iteration
// after another until the time manager or the limits end it, a report after
// each one finished, and a move kept when a stop cuts the first one short.
#include <chrono>

#include "book/book.h"
#include "search/search.h"

namespace kestrova {

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Search::Search(OpeningBook& openingBook, SearchReporter& searchReporter)
    : book(openingBook), reporter(searchReporter) {}

std::optional<Move> Search::bestMove() const {
    if (pv[0][0].isEmpty()) return std::nullopt;
    return pv[0][0];
}

// A book move needs no search. The probe has already tried it on the board.
bool Search::probeBook() {
    const std::optional<Move> move = book.probe(*board, reporter);
    pv[0][0] = move.value_or(Move{});
    return move.has_value();
}

void Search::startSearch(const SearchLimits& limits, Board& searched) {
    board = &searched;
    startTime = nowMs();
    time.start(limits, startTime);
    nodes = 0;
    stopAt = time.stopAt();
    nodeLimit = time.nodeLimit();
    stopped = false;
    for (auto& row : pv)
        for (Move& move : row) move = Move{};
    for (auto& row : historyScores)
        for (int& score : row) score = 0;
}

void Search::go(const SearchLimits& limits, Board& searched) {
    board = &searched;
    if (!limits.analysis && probeBook()) return;
    startSearch(limits, searched);
    if (!limits.analysis) {
        deepen();
        if (stopped) keepAMoveAfterStop();
        return;
    }
    rootMoves.collect(searched);
    rootHistoryLength = searched.hply;
    analysing = true;
    iterationDepth = 1;
    if (rootMoves.size() > 0) deepen();
    analysing = false;
    analysisEndMs = nowMs();
}

void Search::thinkToDepth(int maxDepth, std::int64_t timeMs, Board& searched) {
    SearchLimits limits;
    limits.depth = maxDepth;
    limits.clockMs = timeMs;
    go(limits, searched);
}

void Search::analyse(Board& searched) {
    SearchLimits limits;
    limits.analysis = true;
    go(limits, searched);
}

void Search::ponderHit() { stopAt = time.ponderHit(nowMs()); }

int Search::searchIteration() {
    followPv = true;
    return search(-MATE_SCORE, MATE_SCORE, iterationDepth);
}

// Every iteration from the first, which always begins so that there is
// always a move, while the time manager finds room for the next one and
// none of the limits has ended the search. An iteration cut short by a stop
// is neither timed nor reported (its time and score are not a depth's); the
// moves it finished at the root stand.
void Search::deepen() {
    std::int64_t lastIterationMs = 0;
    for (iterationDepth = 1; iterationDepth <= time.maxDepth(); ++iterationDepth) {
        if (iterationDepth > 1 && time.pace() == SearchPace::CLOCK &&
            !time.roomForIteration(iterationDepth, lastIterationMs, nowMs()))
            return;
        const std::int64_t began = nowMs();
        const int score = searchIteration();
        if (stopped) return;
        lastIterationMs = nowMs() - began;
        time.recordIteration(iterationDepth, static_cast<int>(lastIterationMs));
        report(score);
        if (time.endsAfter(iterationDepth, score, nodes, nowMs())) return;
    }
}

// A first iteration given up before any root move was searched to its end
// leaves no principal variation, yet a move must be played. The root list
// still holds the moves in the order the search tried them (each pick swaps
// the chosen move into the next slot), so its first legal move is the one the
// search was working on.
void Search::keepAMoveAfterStop() {
    if (!pv[0][0].isEmpty()) return;
    const std::optional<Move> move = firstLegalMove(*board, board->firstMoveOfPly(), board->endOfPly());
    if (!move) return;
    pv[0][0] = *move;
    pvLength[0] = 1;
}

void Search::report(int score) {
    IterationReport finished;
    finished.depth = iterationDepth;
    finished.score = score;
    finished.nodes = nodes;
    finished.elapsedMs = nowMs() - startTime;
    finished.pv = pv[0];
    finished.pvLength = pvLength[0];
    reporter.iterationDone(finished);
}

}  // namespace kestrova
