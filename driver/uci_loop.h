// The Universal Chess Interface: the handshake and options, positions, and
// searches that the controller can stop, ask about ("isready") or end
// ("quit") while they run. Input is read on a thread of its own; the search
// hears it where it reads the clock.
#pragma once

#include <deque>
#include <span>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "driver/engine.h"
#include "driver/input_queue.h"
#include "driver/uci_go.h"
#include "driver/options.h"
#include "driver/uci_report.h"

namespace kestrova {

class UciLoop {
public:
    UciLoop(std::istream& in, std::ostream& out);

    // Handles lines until "quit" or the end of input.
    void run();
    // The same after a first line ("uci") read by the caller.
    void continueAfter(std::string_view firstLine);

    // The engine itself, for the tests (tests/engine_door.h).
    Engine& engineForTests() { return engine; }
    // The options as the command line set them, before any "setoption";
    // returns what is to be said about them.
    std::vector<std::string> presetOptions(std::span<const OptionSetting> settings) { return options.apply(settings); }
    // Before the program ends at once: see InputQueue::letReaderGo.
    void letInputGo() { input.letReaderGo(); }

private:
    // Handles one line; false when the program is to end.
    bool handleLine(std::string_view line);
    // The next line to handle: one that waited for a search to end, or else
    // the next from the input.
    bool nextLine(std::string& line);

    void setOption(std::string_view arguments);
    void variantChanged();
    void setPosition(std::string_view arguments);
    void go(std::string_view arguments);
    void perft(std::string_view arguments);
    // Castling as the variant played writes it.
    CastlingText castlingText() const {
        return options.values().chess960 ? CastlingText::KING_TAKES_ROOK : CastlingText::KING_MOVE;
    }
    void chooseSearchMoves(const std::vector<std::string_view>& texts, RootMoveChoice& chosen);
    bool bookMayAnswer(const SearchLimits& limits) const;
    EngineMove search(const SearchLimits& limits);
    void info(std::string_view text);

    // Input heard while searching, or while a finished search waits for
    // "stop": true when the search is to stop.
    static bool hearInput(void* owner);
    bool hearLine(std::string_view line);
    void waitForStop();
    void ponderHit();

    InputQueue input;
    std::istream& in;
    std::ostream& out;
    UciReporter reporter;
    Engine engine;

    // The last "position" arguments that were carried out, to go back to
    // when a later one is refused.
    std::string acceptedPosition = "startpos";
    bool fromInitialPosition = true;
    Options options{engine};

    // The search in progress.
    bool infinite = false;
    bool pondering = false;
    bool stopHeard = false;
    bool quitHeard = false;
    std::string heard;                 // a line taken from the input during a search
    std::deque<std::string> deferred;  // lines that wait for the search to end
};

}  // namespace kestrova
