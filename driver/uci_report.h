// The search's reports in UCI's words: an info line per finished iteration,
// and the book's remarks as info strings.
#pragma once

#include <iosfwd>

#include "board/notation.h"
#include "search/report.h"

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

    // Castling in lines and current moves as the variant played writes it.
    void setCastlingText(CastlingText form) { castling = form; }

private:
    std::ostream& out;
    CastlingText castling = CastlingText::KING_MOVE;
};

}  // namespace kestrova
