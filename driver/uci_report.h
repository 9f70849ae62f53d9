// The search's reports in UCI's words: an info line per finished iteration,
// and the book's remarks as info strings.
#pragma once

#include <iosfwd>
#include <optional>

#include "board/notation.h"
#include "search/report.h"
#include "search/wdl.h"

namespace kestrova {

class UciReporter final : public SearchReporter {
public:
    explicit UciReporter(std::ostream& output) : out(output) {}

    // Milliseconds, nodes per second, and a mate as the moves to it,
    // negative when the side to move is the one mated; the line's number
    // when there are several.
    void iterationDone(const IterationReport& report) override;
    // The chosen move's line before "bestmove", a bound when it is one.
    void chosenWithoutReport(const IterationReport& report) override;
    // "currmove" and "currmovenumber", as GUIs show them.
    void rootMoveBegun(const Move& move, int number, int depth) override;
    void remark(std::string_view text) override;
    // The line of a position with no legal move: mated or stalemated.
    void noLegalMove(bool mated);

    // Castling in lines and current moves as the variant played writes it.
    void setCastlingText(CastlingText form) { castling = form; }
    // The material of the position searched, for "wdl" after each score
    // (search/wdl.h); none for no "wdl".
    void setWdlMaterial(std::optional<int> material) { wdlMaterial = material; }

private:
    void writeScore(int score, ScoreBound bound);
    void writeWdl(const WinDrawLoss& chances);

    std::ostream& out;
    CastlingText castling = CastlingText::KING_MOVE;
    std::optional<int> wdlMaterial;
};

}  // namespace kestrova
