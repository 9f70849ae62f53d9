// What the search tells the front end: one record per finished iteration,
// and the book's remarks. Each protocol words them in its own way; the
// search itself holds no protocol text.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "book/book.h"

namespace kestrova {

struct IterationReport {
    int depth = 0;
    int score = 0;               // centipawns, or a mate (search/score.h)
    std::int64_t nodes = 0;      // since the search began
    std::int64_t elapsedMs = 0;  // since the search began
    const Move* pv = nullptr;    // the principal variation, pvLength moves
    int pvLength = 0;
};

class SearchReporter : public BookRemarks {
public:
    virtual void iterationDone(const IterationReport& report) = 0;

protected:
    ~SearchReporter() = default;
};

}  // namespace kestrova
