// The search's reports in xboard's words: a thinking line per finished
// iteration, when posting is on, and the book's remarks as lines of their
// own.
#pragma once

#include <iosfwd>

#include "search/report.h"

namespace kestrova {

class XboardReporter final : public SearchReporter {
public:
    explicit XboardReporter(std::ostream& output) : out(output) {}

    // Whether thinking lines are printed ("post" and "nopost").
    bool post = true;

    // depth, score, centiseconds, nodes, then the principal variation.
    void iterationDone(const IterationReport& report) override;
    void remark(std::string_view text) override;

private:
    std::ostream& out;
};

}  // namespace kestrova
