// What the search tells the front end: one record per finished iteration,
// and the book's remarks. Each protocol words them in its own way; the
// search itself holds no protocol text.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "book/book.h"

namespace kestrova {

// What a reported score is: the line's true score, or only a bound of it
// (an iteration cut short proves no more than that the line is at least as
// good as it found; a move played with nothing searched has only an estimate).
enum class ScoreBound { EXACT, LOWER, ESTIMATE };

struct IterationReport {
    int depth = 0;
    int line = 0;           // 0 for the best line, 1 for the second best, ...
    bool numbered = false;  // several lines were asked for
    ScoreBound bound = ScoreBound::EXACT;
    int score = 0;               // centipawns, or a mate (search/score.h)
    std::int64_t nodes = 0;      // since the search began
    std::int64_t elapsedMs = 0;  // since the search began
    const Move* pv = nullptr;    // the principal variation, pvLength moves
    int pvLength = 0;
};

class SearchReporter : public BookRemarks {
public:
    // After every finished iteration, once per line, best line first.
    virtual void iterationDone(const IterationReport& report) = 0;
    // The move the search chose when no line reported ended with it: one
    // found in an iteration cut short, or the first legal move when no root
    // move was searched to its end.
    virtual void chosenWithoutReport(const IterationReport&) {}
    // The root move the search begins, numbered from 1 at each depth; told
    // only once the search has run for a second.
    virtual void rootMoveBegun(const Move&, int /*number*/, int /*depth*/) {}

protected:
    ~SearchReporter() = default;
};

// The reporter of a search no one reads: the bench's, a tool's, a test's.
class SilentReporter final : public SearchReporter {
public:
    void iterationDone(const IterationReport&) override {}
    void remark(std::string_view) override {}
};

}  // namespace kestrova
