// The xboard command loop: banner, one command per line, the game's settings,
// the opponent's moves and take-backs, and the engine's own turn.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "driver/engine.h"
#include "driver/input_queue.h"
#include "driver/options.h"
#include "driver/xboard_report.h"

namespace kestrova {

// What the controller has told the engine about the game it plays.
struct GameSettings {
    int engineSide = EMPTY;        // EMPTY: the engine plays neither side
    bool post = true;              // print a thinking line per iteration
    std::int64_t timeMs = 0;       // the engine's clock
    std::int64_t incrementMs = 0;  // per move
    int movesPerControl = 0;       // 0: the whole game is one period
    int movesDone = 0;             // engine moves in the current period
    int maxDepth = 0;              // fixed depth; 0 or less searches against the clock
    // Set by "st" until a "level": the time of every move, whatever the
    // clock says.
    static constexpr std::int64_t NO_MOVE_TIME = -1;
    std::int64_t moveTimeMs = NO_MOVE_TIME;
};

// The start-up banner; a UCI controller skips it as lines it does not know.
void printBanner(std::ostream& out);

// What a line asks for: the first of the protocol's prefix tests that holds.
enum class XboardCommand {
    Xboard,
    New,
    Quit,
    Force,
    White,
    Black,
    Level,
    St,
    Sd,
    Time,
    Otim,
    Go,
    Hint,
    Undo,
    Remove,
    Post,
    NoPost,
    SetBoard,
    Protover,
    Analyze,
    Exit,
    Status,
    Move,
    Unknown
};

class XboardLoop {
public:
    XboardLoop(std::istream& in, std::ostream& out);

    // Prints the banner and handles lines until "quit" or the end of input.
    void run();
    // The same after the banner and a first line read by the caller.
    void continueAfter(std::string_view firstLine);
    // Handles one line; false when the program is to end.
    bool handleLine(std::string_view line);
    // Before the program ends at once: see InputQueue::letReaderGo.
    void letInputGo() {
        if (inputQueue) inputQueue->letReaderGo();
    }
    // While the engine is to move: think, announce, play, adjudicate.
    void engineTurn();

    const GameSettings& settings() const { return game; }
    bool inAnalysis() const { return analysing; }
    // Whether the book may answer the engine's next move.
    bool bookMayAnswer() const { return followsBook; }
    // The engine itself, for the tests (tests/engine_door.h).
    Engine& engineForTests() { return engine; }
    // The options as the command line set them: the strength the engine
    // plays its moves at (analysis and hints are always at full strength).
    // Returns what is to be said about them.
    std::vector<std::string> presetOptions(std::span<const OptionSetting> settings) { return options.apply(settings); }

private:
    XboardCommand commandOf(std::string_view line) const;
    bool execute(XboardCommand command, std::string_view line);
    bool nextLine(std::string& line);
    void positionChanged();
    void setSide(int colour);
    void setLevel(std::string_view line);
    void setBoardFrom(std::string_view line);
    void playOpponentMove(std::string_view line);
    void takeBack(int moves);
    void hint();
    SearchLimits gameLimits() const;
    SearchLimits clockLimits() const;
    std::optional<Move> chooseMove();

    // Analysis mode (xboard_analysis.cpp).
    void enterAnalysis();
    void leaveAnalysis();
    void analyse();
    static bool onInputWhileAnalysing(void* loop);
    bool takeInputWhileAnalysing();
    bool stopsAnalysis(XboardCommand command, std::string_view line) const;
    void reportStatus();
    void analysisHint();

    std::istream& in;
    std::ostream& out;
    XboardReporter reporter;
    Engine engine;
    GameSettings game;
    Options options{engine};

    // Whether the game follows the book, so that the book may answer.
    bool followsBook = true;
    // Whether the result line of the current position has been printed, so
    // that an analysis of a mated position says so only once.
    bool resultSaid = false;

    // Analysis mode. The input is read on a thread of its own from the first
    // "analyze" on, so that the analysis hears commands while it searches; a
    // session that never analyses reads its input on this thread alone, as it
    // always has. A command that stops the analysis waits in deferredLine to
    // be handled at the root, and the position is analysed again afterwards.
    std::unique_ptr<InputQueue> inputQueue;
    bool analysing = false;
    bool analysisDue = false;
    bool hasDeferredLine = false;
    std::string deferredLine;
};

}  // namespace kestrova
