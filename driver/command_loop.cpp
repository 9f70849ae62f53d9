#include "driver/command_loop.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

#include "driver/command_text.h"
#include "driver/game_end.h"
#include "board/notation.h"

namespace kestrova {

namespace {

constexpr std::string_view BANNER =
    "\n"
    "Kestrova\n"
    "Version 0.6  Build 210809\n"
    "A chess engine for xboard/WinBoard and other protocol-speaking interfaces.\n"
    "Written by the Kestrova developers; free to use, study and share.\n"
    "\n";

constexpr std::string_view FEATURES =
    "feature myname=\"Kestrova 0.6\" setboard=1 variants=\"normal\" done=1\n";

// The first few blank-separated tokens of a line; the rest are not needed.
struct Tokens {
    std::array<std::string_view, 4> token;
    int count = 0;
};

Tokens tokenize(std::string_view line) {
    constexpr std::string_view SEPARATORS = " \t\n\r\f";
    Tokens tokens;
    std::size_t pos = 0;
    while (tokens.count < static_cast<int>(tokens.token.size())) {
        pos = line.find_first_not_of(SEPARATORS, pos);
        if (pos == std::string_view::npos) break;
        const std::size_t end = std::min(line.find_first_of(SEPARATORS, pos), line.size());
        tokens.token[tokens.count++] = line.substr(pos, end - pos);
        pos = end;
    }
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

CommandLoop::CommandLoop(std::istream& input, std::ostream& output)
    : in(input),
      out(output),
      openingBook(std::make_unique<OpeningBook>()),
      searchState(std::make_unique<Search>(output, *openingBook)),
      position(std::make_unique<Board>(searchState->historyScores)) {}

void printBanner(std::ostream& out) { out << BANNER << std::flush; }

void CommandLoop::run() {
    printBanner(out);
    std::string line;
    // End of input ends the program as "quit" does.
    if (nextLine(line)) continueAfter(line);
}

// The engine is to move, or to analyse, only once a command has made it so.
void CommandLoop::continueAfter(std::string_view firstLine) {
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
bool CommandLoop::nextLine(std::string& line) {
    if (hasDeferredLine) {
        line = std::move(deferredLine);
        hasDeferredLine = false;
        return true;
    }
    if (inputQueue) return inputQueue->waitLine(line);
    return readCommandLine(in, line);
}

bool CommandLoop::handleLine(std::string_view line) {
    const Command command = commandOf(line);
    // Analysis goes on from whatever position the command leaves.
    if (analysing && stopsAnalysis(command, line)) analysisDue = true;
    return execute(command, line);
}

// The first test that holds decides; "starts with" is a plain prefix test on
// the line as read, so "newx" is "new" and a leading blank matches nothing.
// "exit" and "." mean something only in analysis mode.
Command CommandLoop::commandOf(std::string_view line) const {
    const auto startsWith = [&](std::string_view word) { return line.starts_with(word); };
    if (startsWith("xboard")) return Command::Xboard;
    if (startsWith("new")) return Command::New;
    if (startsWith("quit")) return Command::Quit;
    if (startsWith("force")) return Command::Force;
    if (startsWith("white")) return Command::White;
    if (startsWith("black")) return Command::Black;
    if (startsWith("level")) return Command::Level;
    if (startsWith("st")) return Command::St;
    if (startsWith("sd")) return Command::Sd;
    if (startsWith("time")) return Command::Time;
    if (startsWith("otim")) return Command::Otim;
    if (startsWith("go")) return Command::Go;
    if (startsWith("hint")) return Command::Hint;
    if (startsWith("undo")) return Command::Undo;
    if (startsWith("remove")) return Command::Remove;
    if (line == "post") return Command::Post;
    if (line == "nopost") return Command::NoPost;
    if (startsWith("setboard")) return Command::SetBoard;
    if (startsWith("protover")) return Command::Protover;
    if (startsWith("analyze")) return Command::Analyze;
    if (analysing && startsWith("exit")) return Command::Exit;
    if (analysing && line == ".") return Command::Status;
    if (line.size() >= 4) return Command::Move;
    return Command::Unknown;
}

// False when the program is to end.
bool CommandLoop::execute(Command command, std::string_view line) {
    int value = 0;
    switch (command) {
        case Command::Xboard:
        case Command::Otim: break;
        case Command::New:
            position->newGame();
            regenerate();
            game.engineSide = BLACK;
            openingBook->enabled = true;
            break;
        case Command::Quit: return false;
        case Command::Force:
            game.engineSide = EMPTY;
            openingBook->enabled = false;
            break;
        case Command::White: setSide(WHITE); break;
        case Command::Black: setSide(BLACK); break;
        case Command::Level: setLevel(line); break;
        case Command::St:
            if (argument(line, value)) game.timeMs = static_cast<std::int64_t>(value) * 1000;
            break;
        case Command::Sd:
            if (argument(line, value)) game.maxDepth = value;
            break;
        case Command::Time:
            if (argument(line, value)) game.timeMs = static_cast<std::int64_t>(value) * 10;
            break;
        case Command::Go: game.engineSide = position->side; break;
        case Command::Hint: hint(); break;
        case Command::Undo: takeBack(1); break;
        case Command::Remove: takeBack(2); break;
        case Command::Post: game.post = true; break;
        case Command::NoPost: game.post = false; break;
        case Command::SetBoard: setBoardFrom(line); break;
        case Command::Protover: out << FEATURES << std::flush; break;
        case Command::Analyze: enterAnalysis(); break;
        case Command::Exit: leaveAnalysis(); break;
        case Command::Status: reportStatus(); break;
        case Command::Move: playOpponentMove(line); break;
        case Command::Unknown: out << "Unknown command: " << line << '\n'; break;
    }
    return true;
}

// After every change of position the ply-0 list holds its moves, so that the
// opponent's moves can be looked up in it.
void CommandLoop::regenerate() {
    position->generateMoves();
    resultSaid = false;
}

// Changing the side to move by hand also forgets the en-passant square: no
// en-passant capture can be right afterwards, and a stale square would let
// the generator take a pawn that is not there.
void CommandLoop::setSide(int colour) {
    position->setSideToMove(colour);
    regenerate();
    game.engineSide = colour ^ 1;
}

// level MOVES BASE INCREMENT, the base in minutes or minutes:seconds, the
// increment in seconds. A line that is not all numbers changes nothing.
void CommandLoop::setLevel(std::string_view line) {
    const Tokens tokens = tokenize(line);
    int moves = 0, increment = 0;
    std::int64_t base = 0;
    if (tokens.count < 4 || !parseNumber(tokens.token[1], moves) || !parseBaseTime(tokens.token[2], base) ||
        !parseNumber(tokens.token[3], increment))
        return;
    game.movesPerControl = moves;
    game.timeMs = base;
    game.incrementMs = static_cast<std::int64_t>(increment) * 1000;
}

// "setboard FEN": the position text starts after the command and one blank.
void CommandLoop::setBoardFrom(std::string_view line) {
    constexpr std::size_t TEXT_START = 9;
    if (line.size() <= TEXT_START) return;
    position->newGame();
    if (!position->setBoard(line.substr(TEXT_START))) out << "Bad FEN!\n";
    openingBook->enabled = false;
    regenerate();
}

// The move the line names; a text that names no generated move is not a move.
void CommandLoop::playOpponentMove(std::string_view line) {
    Board& b = *position;
    const int chosen = findMove(b, line);
    if (chosen < 0) {
        out << "Unknown command: " << line << '\n';
        return;
    }
    if (b.historyFull() || !b.playGameMove(b.moveStack[chosen])) {
        out << "Illegal move: " << line << '\n';
        return;
    }
    regenerate();
    resultSaid = checkGameEnd(b, out);
}

void CommandLoop::takeBack(int moves) {
    Board& b = *position;
    if (b.hply < moves) return;
    for (int i = 0; i < moves; ++i) b.takeBackGameMove();
    regenerate();
}

void CommandLoop::think() {
    Search& s = *searchState;
    const int post = game.post ? 1 : 0;
    if (game.maxDepth > 0) {
        s.thinkToDepth(post, game.maxDepth, game.timeMs, *position);
    } else {
        s.think(post, game.movesDone, game.incrementMs, game.movesPerControl, game.timeMs, *position);
    }
}

void CommandLoop::engineTurn() {
    Board& b = *position;
    while (!analysing && b.side == game.engineSide) {
        // A game longer than the history holds cannot go on, so no move is
        // searched for; resigning tells the controller so instead of leaving
        // it to wait for a move until the flag falls.
        if (b.historyFull()) {
            out << "resign\n" << std::flush;
            game.engineSide = EMPTY;
            return;
        }
        think();
        const std::optional<Move> move = searchState->bestMove();
        if (!move) {
            game.engineSide = EMPTY;  // mated or stalemated: nothing to play
            return;
        }
        out << "move " << toText(*move) << '\n' << std::flush;
        b.playGameMove(*move);
        ++game.movesDone;
        if (game.movesPerControl > 0 && game.movesDone >= game.movesPerControl) game.movesDone = 1;
        regenerate();
        b.updateMenBaseline();
        resultSaid = checkGameEnd(b, out);
    }
}

// A hint is the move the engine would play, always found against the clock;
// an analysis has its line at hand; with the history full no move could be
// played, and none is suggested.
void CommandLoop::hint() {
    if (analysing) {
        analysisHint();
        return;
    }
    if (position->historyFull()) return;
    Search& s = *searchState;
    s.think(game.post ? 1 : 0, game.movesDone, game.incrementMs, game.movesPerControl, game.timeMs, *position);
    if (const std::optional<Move> move = s.bestMove()) out << "Hint: " << toText(*move) << '\n';
}

}  // namespace kestrova
