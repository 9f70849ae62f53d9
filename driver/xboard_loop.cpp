#include "driver/xboard_loop.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

#include "board/notation.h"
#include "driver/command_text.h"
#include "driver/version.h"
#include "driver/xboard_result.h"

namespace kestrova {

namespace {

// The banner's text around the version.
constexpr std::string_view BANNER_HEAD = "\n";
constexpr std::string_view BANNER_TAIL =
    "  Build 210809\n"
    "A chess engine for xboard/WinBoard and other protocol-speaking interfaces.\n"
    "Written by the Kestrova developers; free to use, study and share.\n"
    "\n";

// A move with a time of its own ("st") ends this much before its time is up,
// so that the move reaches the controller before the time has run out.
constexpr std::int64_t MOVE_TIME_MARGIN_MS = 50;

// The first few blank-separated tokens of a line; the rest are not needed.
struct Tokens {
    std::array<std::string_view, 4> token;
    int count = 0;
};

Tokens tokenize(std::string_view line) {
    Tokens tokens;
    Words words(line);
    while (tokens.count < static_cast<int>(tokens.token.size()) && words.next(tokens.token[tokens.count]))
        ++tokens.count;
    return tokens;
}

// The second token of a line as a number, when there is one.
bool argument(std::string_view line, int& value) {
    const Tokens tokens = tokenize(line);
    return tokens.count >= 2 && parseNumber(tokens.token[1], value);
}

// Base time of "level": minutes, or minutes:seconds.
bool parseBaseTime(std::string_view text, std::int64_t& ms) {
    const std::size_t colon = text.find(':');
    int minutes = 0, seconds = 0;
    if (colon == std::string_view::npos) {
        if (!parseNumber(text, minutes)) return false;
    } else if (!parseNumber(text.substr(0, colon), minutes) || !parseNumber(text.substr(colon + 1), seconds)) {
        return false;
    }
    ms = (static_cast<std::int64_t>(minutes) * 60 + seconds) * 1000;
    return true;
}

}  // namespace

XboardLoop::XboardLoop(std::istream& input, std::ostream& output)
    : in(input), out(output), reporter(output), engine(reporter) {}

void printBanner(std::ostream& out) {
    out << BANNER_HEAD << ENGINE_NAME << "\nVersion " << ENGINE_VERSION << BANNER_TAIL << std::flush;
}

void XboardLoop::run() {
    printBanner(out);
    std::string line;
    // End of input ends the program as "quit" does.
    if (nextLine(line)) continueAfter(line);
}

// The engine is to move, or to analyse, only once a command has made it so.
void XboardLoop::continueAfter(std::string_view firstLine) {
    std::string line;
    for (bool more = handleLine(firstLine); more; more = handleLine(line)) {
        out.flush();
        engineTurn();
        analyse();
        if (!nextLine(line)) return;
    }
}

// A line stopped an analysis and waits first; once the input has its own
// reader, every line comes from there; before that, straight from the input.
bool XboardLoop::nextLine(std::string& line) {
    if (hasDeferredLine) {
        line = std::move(deferredLine);
        hasDeferredLine = false;
        return true;
    }
    if (inputQueue) return inputQueue->waitLine(line);
    return readCommandLine(in, line);
}

bool XboardLoop::handleLine(std::string_view line) {
    const XboardCommand command = commandOf(line);
    // Analysis goes on from whatever position the command leaves.
    if (analysing && stopsAnalysis(command, line)) analysisDue = true;
    return execute(command, line);
}

// The first test that holds decides; "starts with" is a plain prefix test on
// the line as read, so "newx" is "new" and a leading blank matches nothing.
// "exit" and "." mean something only in analysis mode; a line cut short
// means nothing.
XboardCommand XboardLoop::commandOf(std::string_view line) const {
    if (isCutShort(line)) return XboardCommand::Unknown;
    const auto startsWith = [&](std::string_view word) { return line.starts_with(word); };
    if (startsWith("xboard")) return XboardCommand::Xboard;
    if (startsWith("new")) return XboardCommand::New;
    if (startsWith("quit")) return XboardCommand::Quit;
    if (startsWith("force")) return XboardCommand::Force;
    if (startsWith("white")) return XboardCommand::White;
    if (startsWith("black")) return XboardCommand::Black;
    if (startsWith("level")) return XboardCommand::Level;
    if (startsWith("st")) return XboardCommand::St;
    if (startsWith("sd")) return XboardCommand::Sd;
    if (startsWith("time")) return XboardCommand::Time;
    if (startsWith("otim")) return XboardCommand::Otim;
    if (startsWith("go")) return XboardCommand::Go;
    if (startsWith("hint")) return XboardCommand::Hint;
    if (startsWith("undo")) return XboardCommand::Undo;
    if (startsWith("remove")) return XboardCommand::Remove;
    if (line == "post") return XboardCommand::Post;
    if (line == "nopost") return XboardCommand::NoPost;
    if (startsWith("setboard")) return XboardCommand::SetBoard;
    if (startsWith("protover")) return XboardCommand::Protover;
    if (startsWith("analyze")) return XboardCommand::Analyze;
    if (analysing && startsWith("exit")) return XboardCommand::Exit;
    if (analysing && line == ".") return XboardCommand::Status;
    if (line.size() >= 4) return XboardCommand::Move;
    return XboardCommand::Unknown;
}

// False when the program is to end.
bool XboardLoop::execute(XboardCommand command, std::string_view line) {
    int value = 0;
    switch (command) {
        case XboardCommand::Xboard:
        case XboardCommand::Otim: break;
        case XboardCommand::New:
            engine.newGame();
            positionChanged();
            game.engineSide = BLACK;
            game.movesDone = 0;  // a new game starts a new period of the control
            followsBook = true;
            break;
        case XboardCommand::Quit: return false;
        case XboardCommand::Force:
            game.engineSide = EMPTY;
            followsBook = false;
            break;
        case XboardCommand::White: setSide(WHITE); break;
        case XboardCommand::Black: setSide(BLACK); break;
        case XboardCommand::Level: setLevel(line); break;
        case XboardCommand::St:
            if (argument(line, value)) {
                game.timeMs = static_cast<std::int64_t>(value) * 1000;
                game.moveTimeMs = std::max(game.timeMs, std::int64_t{0});
            }
            break;
        case XboardCommand::Sd:
            if (argument(line, value)) game.maxDepth = std::min(value, DEEPEST_ASKED);
            break;
        case XboardCommand::Time:
            if (argument(line, value)) game.timeMs = static_cast<std::int64_t>(value) * 10;
            break;
        case XboardCommand::Go: game.engineSide = engine.sideToMove(); break;
        case XboardCommand::Hint: hint(); break;
        case XboardCommand::Undo: takeBack(1); break;
        case XboardCommand::Remove: takeBack(2); break;
        case XboardCommand::Post: game.post = true; break;
        case XboardCommand::NoPost: game.post = false; break;
        case XboardCommand::SetBoard: setBoardFrom(line); break;
        case XboardCommand::Protover:
            out << "feature myname=\"" << ENGINE_NAME << ' ' << ENGINE_VERSION
                << "\" setboard=1 variants=\"normal\" done=1\n"
                << std::flush;
            break;
        case XboardCommand::Analyze: enterAnalysis(); break;
        case XboardCommand::Exit: leaveAnalysis(); break;
        case XboardCommand::Status: reportStatus(); break;
        case XboardCommand::Move: playOpponentMove(line); break;
        case XboardCommand::Unknown: out << "Unknown command: " << sentText(line) << '\n'; break;
    }
    return true;
}

// A new position has had no result line said.
void XboardLoop::positionChanged() { resultSaid = false; }

// Changing the side to move by hand also forgets the en-passant square: no
// en-passant capture can be right afterwards, and a stale square would let
// the generator take a pawn that is not there.
void XboardLoop::setSide(int colour) {
    engine.setSideToMove(colour);
    positionChanged();
    game.engineSide = colour ^ 1;
}

// level MOVES BASE INCREMENT, the base in minutes or minutes:seconds, the
// increment in seconds. A line that is not all numbers changes nothing.
void XboardLoop::setLevel(std::string_view line) {
    const Tokens tokens = tokenize(line);
    int moves = 0, increment = 0;
    std::int64_t base = 0;
    if (tokens.count < 4 || !parseNumber(tokens.token[1], moves) || !parseBaseTime(tokens.token[2], base) ||
        !parseNumber(tokens.token[3], increment))
        return;
    game.movesPerControl = moves;
    game.moveTimeMs = GameSettings::NO_MOVE_TIME;
    game.movesDone = 0;  // the moves of the old control count for nothing in the new one
    game.timeMs = base;
    game.incrementMs = static_cast<std::int64_t>(increment) * 1000;
}

// "setboard FEN": the position text starts after the command and one blank.
// A text reported as bad leaves the initial position, whatever the reader
// made of it: the controller has been told the position was not taken, and
// must not find the engine playing a half-read one.
void XboardLoop::setBoardFrom(std::string_view line) {
    constexpr std::size_t TEXT_START = 9;
    if (line.size() <= TEXT_START) return;
    if (!engine.setPosition(line.substr(TEXT_START))) out << "Bad FEN!\n";
    followsBook = false;
    positionChanged();
}

// The move the line names; a text that names no generated move is not a move.
void XboardLoop::playOpponentMove(std::string_view line) {
    switch (engine.playMove(line, false)) {
        case MovePlayed::NOT_A_MOVE: out << "Unknown command: " << line << '\n'; return;
        case MovePlayed::ILLEGAL: out << "Illegal move: " << line << '\n'; return;
        case MovePlayed::PLAYED: break;
    }
    positionChanged();
    resultSaid = checkGameEnd(engine, out);
}

void XboardLoop::takeBack(int moves) {
    if (engine.takeBack(moves)) positionChanged();
}

// The book answers while the game follows it: from "new" until "force" or
// "setboard".
SearchLimits XboardLoop::gameLimits() const {
    SearchLimits limits;
    limits.useBook = followsBook;
    return limits;
}

// The clock as the controller has set it; a clock of 0 is none set yet.
SearchLimits XboardLoop::clockLimits() const {
    SearchLimits limits = gameLimits();
    limits.clockMs = game.timeMs;
    limits.incrementMs = game.incrementMs;
    limits.movesPerControl = game.movesPerControl;
    limits.movesDone = game.movesDone;
    return limits;
}

// A move with its own time ("st") is searched to that time, less the
// margin, and given up there (a fixed depth may end it sooner): time it does
// not use is lost, and the clock the controller reports alongside has no
// say. Otherwise a depth set with "sd" is searched to the end, the clock
// having the last word; without one the clock decides how deep, the move
// having a target and a hard limit at full strength, as under UCI, with the
// level's moves per period as the moves to go.
std::optional<Move> XboardLoop::chooseMove() {
    SearchLimits limits = gameLimits();
    if (game.moveTimeMs != GameSettings::NO_MOVE_TIME) {
        limits.moveTimeMs = std::max(game.moveTimeMs - MOVE_TIME_MARGIN_MS, std::int64_t{0});
    } else {
        limits = clockLimits();
        limits.clockUse = ClockUse::TARGET_AND_LIMIT;
    }
    if (game.maxDepth > 0) limits.depth = game.maxDepth;
    limits.strength = options.values().strength;
    reporter.post = game.post;
    return engine.go(limits).move;
}

void XboardLoop::engineTurn() {
    while (!analysing && engine.sideToMove() == game.engineSide) {
        // A game longer than the history holds cannot go on, so no move is
        // searched for; resigning tells the controller so instead of leaving
        // it to wait for a move until the flag falls.
        if (engine.historyFull()) {
            out << "resign\n" << std::flush;
            game.engineSide = EMPTY;
            return;
        }
        const std::optional<Move> move = chooseMove();
        if (!move) {
            game.engineSide = EMPTY;  // mated or stalemated: nothing to play
            return;
        }
        out << "move " << toText(*move) << '\n' << std::flush;
        engine.playOwnMove(*move);
        ++game.movesDone;
        if (game.movesPerControl > 0 && game.movesDone >= game.movesPerControl) game.movesDone = 1;
        positionChanged();
        resultSaid = checkGameEnd(engine, out);
    }
}

// A hint is the move the engine would play, always found against the clock;
// an analysis has its line at hand; with the history full no move could be
// played, and none is suggested.
void XboardLoop::hint() {
    if (analysing) {
        analysisHint();
        return;
    }
    if (engine.historyFull()) return;
    reporter.post = game.post;
    if (const std::optional<Move> move = engine.go(clockLimits()).move) out << "Hint: " << toText(*move) << '\n';
}

}  // namespace kestrova
