/*
 * Turns what the search reports into UCI info lines on one output stream. A finished iteration and
 * a chosen move without a report share one path, which hands the score to writeScore and, when
 * material is set, on to writeWdl. The castling form and material in force shape each line as it
 * is written.
 */
#include "driver/uci_report.h"

#include <algorithm>
#include <ostream>

#include "board/notation.h"
#include "search/score.h"

namespace kestrova {

void UciReporter::iterationDone(const IterationReport& report) {
    out << "info depth " << report.depth << " seldepth " << report.selDepth;
    if (report.numbered) out << " multipv " << report.line + 1;
    writeScore(report.score, report.bound);
    // A time of 0 counts as 1 ms here, so the division holds: 500 nodes in 0 ms give nps 500000.
    out << " nodes " << report.nodes << " nps " << report.nodes * 1000 / std::max<std::int64_t>(report.elapsedMs, 1)
        << " hashfull " << report.hashfull << " time " << report.elapsedMs << " pv";
    for (int i = 0; i < report.pvLength; ++i) out << ' ' << toText(report.pv[i], castling);
    out << '\n' << std::flush;
}

// A mate or a stalemate on the board is no estimate: certain either way.
void UciReporter::noLegalMove(bool mated) {
    out << (mated ? "info depth 0 score mate 0" : "info depth 0 score cp 0");
    if (wdlMaterial) writeWdl(mated ? WinDrawLoss{0, 0, 1000} : WinDrawLoss{0, 1000, 0});
    out << '\n';
}

// The chances follow the bound, which belongs to the score.
void UciReporter::writeScore(int score, ScoreBound bound) {
    out << " score ";
    if (score > MATE_FOUND) {
        // Half-moves become moves, rounded up: MATE_SCORE - 3 gives (3 + 1) / 2 = mate 2.
        out << "mate " << (MATE_SCORE - score + 1) / 2;
    } else if (score < -MATE_FOUND) {
        // The distance is even when being mated: -MATE_SCORE + 4 gives mate -2.
        out << "mate " << -((MATE_SCORE + score) / 2);
    } else {
        out << "cp " << score;
    }
    if (bound == ScoreBound::LOWER) out << " lowerbound";
    if (wdlMaterial) writeWdl(winDrawLoss(score, *wdlMaterial));
}

void UciReporter::writeWdl(const WinDrawLoss& chances) {
    out << " wdl " << chances.win << ' ' << chances.draw << ' ' << chances.loss;
}

void UciReporter::chosenWithoutReport(const IterationReport& report) { iterationDone(report); }

void UciReporter::rootMoveBegun(const Move& move, int number, int depth) {
    // The number goes out as given, without the 1 that iterationDone adds to its line.
    out << "info depth " << depth << " currmove " << toText(move, castling) << " currmovenumber " << number << '\n'
        << std::flush;
}

void UciReporter::remark(std::string_view text) { out << "info string " << text << '\n'; }

}  // namespace kestrova
