// The search's reports in UCI's words: an info line per finished iteration,
// and the book's remarks as info strings.
#pragma once

#include <iosfwd>

#include "search/report.h"

namespace kestrova {

class UciReporter final : public SearchReporter {
public:
    explicit UciReporter(std::ostream& output) : out(output) {}

    // Milliseconds, nodes per second, and a mate as the moves to it,
    // negative when the side to move is the one mated.
    void iterationDone(const IterationReport& report) override;
    void remark(std::string_view text) override;

private:
    std::ostream& out;
};

}  // namespace kestrova
