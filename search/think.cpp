// Iterative deepening as the limits ask: the book first, then one iteration
// after another until the time manager or the limits end it, with one line
// or several, a report after each one finished, and a move kept when a stop
// cuts the first one short.
#include <algorithm>
#include <chrono>
#include <thread>

#include "book/book.h"
#include "eval/evaluate.h"
#include "search/search.h"

namespace kestrova {

namespace {

// A search shows which root move it is on only once it has run this long:
// before that the moves go by too fast to read.
constexpr std::int64_t ANNOUNCE_ROOT_MOVES_AFTER_MS = 1000;
// A level never waits for more than this share of the clock, whatever the
// move's budget: near the end of a period the budget is half of it.
constexpr std::int64_t LEVEL_WAIT_CLOCK_SHARE = 8;
// Nor longer than this, at the slowest controls: a player waiting minutes for
// a move found in a few milliseconds is no longer served by the likeness.
constexpr std::int64_t LEVEL_LONGEST_WAIT_MS = 30000;
// How often a level that waits to answer looks for input.
constexpr auto LEVEL_WAIT_STEP = std::chrono::milliseconds(2);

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

void Search::go(const SearchLimits& limits, Board& searched) {
    board = &searched;
    bookMoveChosen = !limits.analysis && limits.searchMoves.count == 0 && probeBook();
    if (bookMoveChosen) return;
    startSearch(limits, searched);
    weakened = !limits.analysis && limits.strength.weakens();
    deepestAllowed = MAX_PLY;
    if (weakened) {
        levelPlan = planFor(limits.strength.elo);
        deepestAllowed = levelPlan.depth;
    }
    // The levels were measured without a table, and stay so.
    tableInUse = !weakened && transpositions.enabled() ? &transpositions : nullptr;
    if (tableInUse != nullptr) transpositions.newSearch();
    chooseRootMoves(limits, weakened ? std::max(limits.multiPv, levelPlan.lines) : limits.multiPv);
    if (!limits.analysis) {
        deepen();
        if (stopped) keepAMoveAfterStop();
        if (weakened) playAtLevel(limits);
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

// A plain search (one line, every move) filters nothing at the root and
// tries no move before its first iteration. Several lines are as many as
// there are legal moves to choose among, at most.
void Search::chooseRootMoves(const SearchLimits& limits, int linesWanted) {
    chosenMoves = limits.searchMoves;
    linesFoundCount = 0;
    lineCount = 1;
    if (linesWanted > 1) {
        Board& b = *board;
        b.generateMoves();
        int choices = 0;
        for (int i = b.firstMoveOfPly(); i < b.endOfPly(); ++i)
            if ((chosenMoves.count == 0 || chosenMoves.contains(b.moveStack[i])) && b.tryMove(b.moveStack[i]))
                ++choices;
        lineCount = std::clamp(std::min(linesWanted, MAX_LINES), 1, std::max(choices, 1));
    }
    numberLines = limits.multiPv > 1;
    shownLines = numberLines ? std::min(limits.multiPv, lineCount) : 1;
    rootFiltered = chosenMoves.count > 0 || lineCount > 1;
    for (int i = 0; i < lineCount; ++i) lines[i].pvLength = 0;
}

bool Search::rootMoveAllowed(const Move& move) const {
    if (chosenMoves.count > 0 && !chosenMoves.contains(move)) return false;
    for (int i = 0; i < linesFoundCount; ++i)
        if (linesFound[i].sameMove(move)) return false;
    return true;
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
    if (lineCount == 1) return searchIteration();
    for (int k = 0; k < lineCount; ++k) {
        linesFoundCount = k;
        std::copy(lines[k].pv, lines[k].pv + lines[k].pvLength, pv[0]);
        std::fill(pv[0] + lines[k].pvLength, pv[0] + MAX_PLY, Move{});
        const int score = searchIteration();
        if (stopped) break;
        keepLine(nextLines[k], score);
        linesFound[k] = nextLines[k].pv[0];
    }
    const int found = linesFoundCount;
    linesFoundCount = 0;
    if (stopped) {
        // The lines of the depth before stand, the best line's move played;
        // in the first depth, the best line if it was found.
        const RootLine& best = lines[0].pvLength > 0 ? lines[0] : nextLines[0];
        if (lines[0].pvLength > 0 || found > 0) {
            std::copy(best.pv, best.pv + best.pvLength, pv[0]);
            pvLength[0] = best.pvLength;
            rootScore = best.score;
        }
        return 0;
    }
    std::stable_sort(nextLines, nextLines + lineCount,
                     [](const RootLine& a, const RootLine& b) { return a.score > b.score; });
    std::copy(nextLines, nextLines + lineCount, lines);
    std::copy(lines[0].pv, lines[0].pv + lines[0].pvLength, pv[0]);
    pvLength[0] = lines[0].pvLength;
    return lines[0].score;
}

void Search::keepLine(RootLine& line, int score) const {
    std::copy(pv[0], pv[0] + pvLength[0], line.pv);
    line.pvLength = pvLength[0];
    line.score = score;
}

// Every iteration from the first, which always begins so that there is
// always a move, while the time manager finds room for the next one and
// none of the limits has ended the search. An iteration cut short by a stop
// is neither timed nor reported as finished (its time and score are not a
// depth's); the moves it finished at the root stand.
void Search::deepen() {
    std::int64_t lastIterationMs = 0;
    const int deepest = std::min(time.maxDepth(), deepestAllowed);
    for (iterationDepth = 1; iterationDepth <= deepest; ++iterationDepth) {
        if (iterationDepth > 1 && time.pace() == SearchPace::CLOCK &&
            !time.roomForIteration(iterationDepth, lastIterationMs, nowMs()))
            return;
        const std::int64_t began = nowMs();
        forgetDeepestPly();
        const int score = searchLines();
        if (stopped) return;
        lastIterationMs = nowMs() - began;
        time.recordIteration(iterationDepth, static_cast<int>(lastIterationMs));
        time.weighIteration(iterationDepth > 1 && !pv[0][0].sameMove(lastReportedLine[0]), score);
        lastFinishedPvLength = pvLength[0];
        lastFinishedDepth = iterationDepth;
        report(score);
        // A level's node allowance begins to count once its first depth is
        // whole, so that it always has lines to choose among.
        if (weakened) nodeLimit = std::min(nodeLimit, levelPlan.nodes);
        if (time.endsAfter(iterationDepth, score, nodes, nowMs())) return;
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
    Board& b = *board;
    for (int i = b.firstMoveOfPly(); i < b.endOfPly(); ++i) {
        const Move& move = b.moveStack[i];
        if (rootMoveAllowed(move) && b.tryMove(move)) {
            pv[0][0] = move;
            pvLength[0] = 1;
            reportChosenMove(false);
            return;
        }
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
    chosen.nodes = nodes;
    chosen.elapsedMs = nowMs() - startTime;
    chosen.pv = pv[0];
    chosen.pvLength = pvLength[0];
    chosen.numbered = numberLines;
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
    if (lineCount == 1) {
        reportLine(iterationDepth, pv[0], pvLength[0], score, 0);
    } else {
        for (int k = 0; k < shownLines; ++k)
            reportLine(iterationDepth, lines[k].pv, lines[k].pvLength, lines[k].score, k);
    }
    std::copy(pv[0], pv[0] + pvLength[0], lastReportedLine);
    lastReportedLength = pvLength[0];
}

void Search::reportLine(int depth, const Move* line, int length, int score, int index) {
    IterationReport finished;
    finished.depth = depth;
    finished.line = index;
    finished.numbered = numberLines;
    finished.score = score;
    finished.nodes = nodes;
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

// A level plays one of the lines of its last finished depth, and answers
// after a share of its budget, as a person at the board would.
void Search::playAtLevel(const SearchLimits& limits) {
    levelSeed = seedOrRunSeed(limits.strength.seed);
    chooseLevelLine();
    answerLikeAPerson(limits);
}

// The draw depends on the seed and on the position and search alone, so that
// the same seed plays the same moves again.
void Search::chooseLevelLine() {
    int scores[MAX_LINES];
    int count = 0;
    while (count < lineCount && lines[count].pvLength > 0) {
        scores[count] = lines[count].score;
        ++count;
    }
    if (count < 2) return;
    const std::uint64_t position = board->pawnKey ^ (static_cast<std::uint64_t>(board->hply) << 48);
    const int chosen = chooseLine(scores, count, levelPlan, mixBits(levelSeed ^ mixBits(position ^ mixBits(nodes))));
    if (chosen == 0) return;
    const RootLine& line = lines[chosen];
    std::copy(line.pv, line.pv + line.pvLength, pv[0]);
    pvLength[0] = line.pvLength;
    // The line played is reported last, so that the move answered heads it.
    // With several lines asked for, it keeps its rank when that is one of
    // the lines shown, and else takes the last of them: the controller has
    // slots for those alone, and they stay best first.
    reportLine(lastFinishedDepth, line.pv, line.pvLength, line.score,
               numberLines ? std::min(chosen, shownLines - 1) : 0);
}

// A weak level finds its move in a few thousand nodes; answering at once
// would look like no person, and waiting out the whole budget would throw
// the clock away. The wait varies from move to move and stays under the
// move's budget and a share of the clock; a stop or quit heard by the input
// hook ends it. Searches only a stop ends (infinite, ponder) do not wait.
void Search::answerLikeAPerson(const SearchLimits& limits) {
    if (limits.infinite || limits.ponder) return;
    std::int64_t budget = 0;
    if (limits.moveTimeMs != SearchLimits::NONE) {
        budget = limits.moveTimeMs;
    } else if (limits.clockMs && *limits.clockMs > 0) {
        budget = std::min(
            TimeManager::moveBudget(limits.movesDone, limits.incrementMs, limits.movesPerControl, *limits.clockMs),
            *limits.clockMs / LEVEL_WAIT_CLOCK_SHARE);
    }
    budget -= limits.moveOverheadMs;
    if (budget <= 0) return;
    const double share = levelPlan.thinkPercent / 100.0 * (0.6 + 0.8 * unitDraw(mixBits(levelSeed ^ nodes)));
    const std::int64_t wait = static_cast<std::int64_t>(static_cast<double>(budget) * share);
    const std::int64_t until = startTime + std::min(wait, LEVEL_LONGEST_WAIT_MS);
    while (nowMs() < until) {
        if (inputHook != nullptr && inputHook(inputOwner)) return;
        std::this_thread::sleep_for(LEVEL_WAIT_STEP);
    }
}

}  // namespace kestrova
