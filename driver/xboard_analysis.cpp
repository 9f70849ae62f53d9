// xboard's analysis mode: the engine searches the position it is shown, with
// no clock and no book, posting every iteration it finishes, and hears the
// controller's commands while it searches. It never plays a move here.
#include <ostream>

#include "board/notation.h"
#include "driver/xboard_loop.h"
#include "driver/xboard_result.h"

namespace kestrova {

// From now on the input is read on its own thread, also after "exit": the
// reader cannot be handed back, and while the engine plays it only queues
// lines the loop would otherwise have left waiting in the input.
void XboardLoop::enterAnalysis() {
    if (analysing) return;
    if (!inputQueue) {
        inputQueue = std::make_unique<InputQueue>();
        inputQueue->start(in);
    }
    analysing = true;
    analysisDue = true;
}

// The engine then plays neither side, as after "force", until told otherwise.
void XboardLoop::leaveAnalysis() {
    analysing = false;
    analysisDue = false;
    game.engineSide = EMPTY;
}

// Runs until the deepest iteration is done or a command stops it. A position
// with no legal move cannot be searched: its result line is said once, and
// the analysis waits, as it does after the deepest iteration.
void XboardLoop::analyse() {
    if (!analysing || !analysisDue) return;
    SearchLimits limits;
    limits.analysis = true;
    reporter.post = true;
    engine.setInputHook(&inputQueue->attention(), onInputWhileAnalysing, this);
    const bool stopped = engine.go(limits).stopped;
    engine.setInputHook(nullptr, nullptr, nullptr);
    if (stopped) return;
    analysisDue = false;
    if (engine.status().totalMoves == 0 && !resultSaid) resultSaid = checkGameEnd(engine, out);
}

bool XboardLoop::onInputWhileAnalysing(void* loop) { return static_cast<XboardLoop*>(loop)->takeInputWhileAnalysing(); }

// Called by the search, with the board in the middle of a line. Lines that
// neither read nor change the position are answered at once and the search
// goes on; the first that would stops it, and waits to be handled once the
// board is back at the root. The end of the input stops it too, and the loop
// then ends as at "quit".
bool XboardLoop::takeInputWhileAnalysing() {
    std::string line;
    while (inputQueue->popLine(line)) {
        if (stopsAnalysis(commandOf(line), line)) {
            deferredLine = std::move(line);
            hasDeferredLine = true;
            return true;
        }
        handleLine(line);
        out.flush();
    }
    return inputQueue->exhausted();
}

// Commands that change the game, or read the side to move, which mid-search
// is not the root's; a move only when it names one of the root's moves, since
// any other text is an unknown command that changes nothing.
bool XboardLoop::stopsAnalysis(XboardCommand command, std::string_view line) const {
    switch (command) {
        case XboardCommand::New:
        case XboardCommand::Quit:
        case XboardCommand::White:
        case XboardCommand::Black:
        case XboardCommand::Go:
        case XboardCommand::Undo:
        case XboardCommand::Remove:
        case XboardCommand::SetBoard:
        case XboardCommand::Exit: return true;
        case XboardCommand::Move: return engine.namesAMove(line);
        default: return false;
    }
}

// stat01: centiseconds, nodes, depth, root moves left, root moves in all, and
// the root move being searched when there is one.
void XboardLoop::reportStatus() {
    const SearchStatus status = engine.status();
    out << "stat01: " << status.elapsedMs / 10 << ' ' << status.nodes << ' ' << status.depth << ' ' << status.movesLeft
        << ' ' << status.totalMoves;
    if (status.current) out << ' ' << toText(*status.current);
    out << '\n' << std::flush;
}

// The first move of the line the analysis holds: the best root move found so
// far, none before the first root move has been searched.
void XboardLoop::analysisHint() {
    if (const std::optional<Move> move = engine.bestMove()) out << "Hint: " << toText(*move) << '\n';
}

}  // namespace kestrova
