#include "driver/uci_report.h"

#include <algorithm>
#include <ostream>

#include "board/notation.h"
#include "search/score.h"

namespace kestrova {

void UciReporter::iterationDone(const IterationReport& report) {
    const int score = report.score;
    out << "info depth " << report.depth << " seldepth " << report.selDepth;
    if (report.numbered) out << " multipv " << report.line + 1;
    out << " score ";
    if (score > MATE_FOUND) {
        out << "mate " << (MATE_SCORE - score + 1) / 2;
    } else if (score < -MATE_FOUND) {
        out << "mate " << -((MATE_SCORE + score) / 2);
    } else {
        out << "cp " << score;
    }
    if (report.bound == ScoreBound::LOWER) out << " lowerbound";
    out << " nodes " << report.nodes << " nps " << report.nodes * 1000 / std::max<std::int64_t>(report.elapsedMs, 1)
        << " hashfull " << report.hashfull << " time " << report.elapsedMs << " pv";
    for (int i = 0; i < report.pvLength; ++i) out << ' ' << toText(report.pv[i], castling);
    out << '\n' << std::flush;
}

void UciReporter::chosenWithoutReport(const IterationReport& report) { iterationDone(report); }

void UciReporter::rootMoveBegun(const Move& move, int number, int depth) {
    out << "info depth " << depth << " currmove " << toText(move, castling) << " currmovenumber " << number << '\n'
        << std::flush;
}

void UciReporter::remark(std::string_view text) { out << "info string " << text << '\n'; }

}  // namespace kestrova
