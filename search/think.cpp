// Iterative deepening as the limits ask: the book first, then one iteration
// after another until the time manager or the limits end it, with one line
// or several, a report after each one finished, and a move kept when a stop
// cuts the first one short.
#include <algorithm>
#include <chrono>

#include "book/book.h"
#include "eval/evaluate.h"
#include "search/search.h"

namespace kestrova {

namespace {

// A search shows which root move it is on only once it has run this long:
// before that the moves go by too fast to read.
constexpr std::int64_t ANNOUNCE_ROOT_MOVES_AFTER_MS = 1000;
}  // namespace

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

std::optional<Move> Search::expectedReply() const {
    if (pv[0][0].isEmpty() || pvLength[0] < 2) return std::nullopt;
    return pv[0][1];
}

// A book move needs no search. The probe has already tried it on the board.
bool Search::probeBook() {
    const std::optional<Move> move = book.probe(*board, reporter);
    pv[0][0] = move.value_or(Move{});
    pvLength[0] = move ? 1 : 0;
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
    lastReportedLength = 0;
    lastFinishedPvLength = 0;
    for (auto& row : pv)
        for (Move& move : row) move = Move{};
    for (auto& row : historyScores)
        for (int& score : row) score = 0;
}

// A level of the rows keeps to the move's budget, whatever clock rule the
// limits ask for: its time is a person's. Above the rows a rating keeps
// the full search's clock rules, its nodes bounded.
void Search::go(const SearchLimits& limits, Board& searched) {
    board = &searched;
    level.reset();
    helpersInSearch = nullptr;
    bookMoveChosen = limits.useBook && probeBook();
    if (bookMoveChosen) return;
    if (!limits.analysis && limits.strength.playsARow()) level.emplace(limits.strength);
    strengthBounds = limits.analysis ? LevelBounds{} : boundsFor(limits.strength);
    if (level) {
        SearchLimits budgeted = limits;
        budgeted.clockUse = ClockUse::BUDGET;
        startSearch(budgeted, searched);
    } else {
        startSearch(limits, searched);
    }
    const bool tableFree = !limits.analysis && limits.strength.searchesWithoutTable();
    tableInUse = !tableFree && transpositions.enabled() ? &transpositions : nullptr;
    if (tableInUse != nullptr) transpositions.newSearch();
    root.start(searched, limits.searchMoves, level ? level->linesToSearch(limits.multiPv) : limits.multiPv,
               limits.multiPv, limits.analysis);
    if (!limits.analysis) {
        deepenWithHelpers(limits);
        if (stopped) keepAMoveAfterStop();
        if (level) playLevelLine();
        return;
    }
    rootHistoryLength = searched.hply;
    analysing = true;
    iterationDepth = 1;
    if (root.legalCount() > 0) deepenWithHelpers(limits);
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
    return searchRoot(iterationDepth);
}

// With several lines each depth searches the root once per line, leaving out
// the moves of the lines already found, so that every line's score is the
// true score of its move. Each line's search follows that line's variation
// of the depth before. The lines come out best first; should a later search
// find more than an earlier one (a deeper look below a move left out), they
// are put in order.
int Search::searchLines() {
    const int lineCount = root.lineCount();
    if (lineCount == 1) return searchIteration();
    for (int k = 0; k < lineCount; ++k) {
        root.beginLine(k);
        const RootLine& previous = root.line(k);
        std::copy(previous.pv, previous.pv + previous.pvLength, pv[0]);
        std::fill(pv[0] + previous.pvLength, pv[0] + MAX_PLY, Move{});
        const int score = searchIteration();
        if (stopped) break;
        root.keepLine(k, pv[0], pvLength[0], score);
    }
    if (stopped) {
        // The lines of the depth before stand, the best line's move played;
        // in the first depth, the best line if it was found.
        const bool foundAny = root.linesFoundThisDepth() > 0;
        root.interruptDepth();
        const RootLine& best = root.line(0).pvLength > 0 ? root.line(0) : root.foundLine(0);
        if (root.line(0).pvLength > 0 || foundAny) {
            std::copy(best.pv, best.pv + best.pvLength, pv[0]);
            pvLength[0] = best.pvLength;
            rootScore = best.score;
        }
        return 0;
    }
    root.finishDepth();
    const RootLine& best = root.line(0);
    std::copy(best.pv, best.pv + best.pvLength, pv[0]);
    pvLength[0] = best.pvLength;
    return best.score;
}

// Every iteration from the first, which always begins so that there is
// always a move, while the time manager finds room for the next one and
// none of the limits has ended the search. An iteration cut short by a stop
// is neither timed nor reported as finished (its time and score are not a
// depth's); the moves it finished at the root stand.
void Search::deepen() {
    std::int64_t lastIterationMs = 0;
    const int deepest = std::min(time.maxDepth(), strengthBounds.depth);
    for (iterationDepth = 1; iterationDepth <= deepest; ++iterationDepth) {
        if (iterationDepth > 1 && time.pace() == SearchPace::CLOCK &&
            !time.roomForIteration(iterationDepth, lastIterationMs, nowMs()))
            return;
        const std::int64_t began = nowMs();
        forgetDeepestPly();
        if (helpersInSearch != nullptr) helpersInSearch->depths().enter(iterationDepth);
        const int score = searchLines();
        if (helpersInSearch != nullptr) helpersInSearch->depths().leave(iterationDepth);
        if (stopped) return;
        lastIterationMs = nowMs() - began;
        time.recordIteration(iterationDepth, static_cast<int>(lastIterationMs));
        time.weighIteration(iterationDepth > 1 && !pv[0][0].sameMove(lastReportedLine[0]), score);
        lastFinishedPvLength = pvLength[0];
        lastFinishedDepth = iterationDepth;
        report(score);
        nodeLimit = std::min(nodeLimit, strengthBounds.nodesAfterFirstDepth);
        if (time.endsAfter(iterationDepth, score, nodesOfAllThreads(), nowMs())) return;
    }
}

// A first iteration given up before any root move was searched to its end
// leaves no principal variation, yet a move must be played. The root list
// still holds the moves in the order the search tried them (each pick swaps
// the chosen move into the next slot), so its first legal move (among those
// the search may play) is the one the search was working on.
void Search::keepAMoveAfterStop() {
    if (!pv[0][0].isEmpty()) {
        // The root clears its line's length as it begins; unless a move of
        // the cut iteration replaced it, the line of the last finished one
        // still stands in the triangle's first row.
        if (pvLength[0] == 0) pvLength[0] = lastFinishedPvLength;
        reportChosenMove(true);
        return;
    }
    if (const std::optional<Move> move = root.firstPlayable(*board)) {
        pv[0][0] = *move;
        pvLength[0] = 1;
        reportChosenMove(false);
    }
}

// The line played is reported unless it is the last line reported: one
// found in an iteration cut short (a new move, or a new line of the same
// move, whose reply is the one to ponder on) is at least as good as the
// score it was searched to; one played with nothing searched to the end has
// only the evaluation of the position as an estimate (trying the move to
// evaluate what follows it would reorder the piece lists).
void Search::reportChosenMove(bool moveFound) {
    if (pvLength[0] == lastReportedLength && std::equal(pv[0], pv[0] + pvLength[0], lastReportedLine,
                                                        [](const Move& a, const Move& b) { return a.sameMove(b); }))
        return;
    IterationReport chosen;
    chosen.depth = iterationDepth;
    chosen.nodes = nodesOfAllThreads();
    chosen.elapsedMs = nowMs() - startTime;
    chosen.pv = pv[0];
    chosen.pvLength = pvLength[0];
    chosen.numbered = root.numbered();
    chosen.selDepth = deepestPly();
    chosen.hashfull = hashfull();
    if (moveFound) {
        chosen.score = rootScore;
        chosen.bound = ScoreBound::LOWER;
    } else {
        chosen.score = evaluate(*board);
        chosen.bound = ScoreBound::ESTIMATE;
    }
    reporter.chosenWithoutReport(chosen);
}

void Search::announceRootMove(const Move& move, int number) {
    if (nowMs() - startTime >= ANNOUNCE_ROOT_MOVES_AFTER_MS) reporter.rootMoveBegun(move, number, iterationDepth);
}

void Search::report(int score) {
    if (root.lineCount() == 1) {
        reportLine(iterationDepth, pv[0], pvLength[0], score, 0);
    } else {
        for (int k = 0; k < root.shownLines(); ++k)
            reportLine(iterationDepth, root.line(k).pv, root.line(k).pvLength, root.line(k).score, k);
    }
    std::copy(pv[0], pv[0] + pvLength[0], lastReportedLine);
    lastReportedLength = pvLength[0];
}

void Search::reportLine(int depth, const Move* line, int length, int score, int index) {
    IterationReport finished;
    finished.depth = depth;
    finished.line = index;
    finished.numbered = root.numbered();
    finished.score = score;
    finished.nodes = nodesOfAllThreads();
    finished.elapsedMs = nowMs() - startTime;
    finished.pv = line;
    finished.pvLength = length;
    finished.selDepth = deepestPly();
    finished.hashfull = hashfull();
    reporter.iterationDone(finished);
}

void Search::forgetDeepestPly() { std::fill(pvLength + 1, pvLength + MAX_PLY, -1); }

int Search::deepestPly() const {
    int ply = MAX_PLY - 1;
    while (ply > 0 && pvLength[ply] < 0) --ply;
    return ply;
}

int Search::hashfull() const { return tableInUse != nullptr ? tableInUse->hashfull() : 0; }

// A level plays one of the lines of its last finished depth. The line
// played is reported last, so that the move answered heads it.
void Search::playLevelLine() {
    int scores[MAX_LINES];
    int count = 0;
    while (count < root.lineCount() && root.line(count).pvLength > 0) {
        scores[count] = root.line(count).score;
        ++count;
    }
    const std::uint64_t position = board->pawnKey ^ (static_cast<std::uint64_t>(board->hply) << 48);
    const int chosen = level->chooseLine(scores, count, position, nodes);
    if (chosen == 0) return;
    const RootLine& line = root.line(chosen);
    std::copy(line.pv, line.pv + line.pvLength, pv[0]);
    pvLength[0] = line.pvLength;
    // With several lines asked for, it keeps its rank when that is one of
    // the lines shown, and else takes the last of them: the controller has
    // slots for those alone, and they stay best first.
    reportLine(lastFinishedDepth, line.pv, line.pvLength, line.score,
               root.numbered() ? std::min(chosen, root.shownLines() - 1) : 0);
}

}  // namespace kestrova
