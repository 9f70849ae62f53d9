/*
 * Turns search reports into lines of text on the stream; post silences the iteration lines but not
 * the remarks.
 */
#include "driver/xboard_report.h"

#include <ostream>

#include "board/notation.h"

namespace kestrova {

void XboardReporter::iterationDone(const IterationReport& report) {
    if (!post) return;
    // The division drops the remainder, so 1239 ms prints as 123.
    out << report.depth << ' ' << report.score << ' ' << report.elapsedMs / 10 << ' ' << report.nodes;
    for (int i = 0; i < report.pvLength; ++i) out << ' ' << toText(report.pv[i]);
    out << '\n' << std::flush;
}

void XboardReporter::remark(std::string_view text) { out << text << '\n'; }

}  // namespace kestrova
