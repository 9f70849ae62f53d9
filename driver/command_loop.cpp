#include "driver/command_loop.h"

#include <algorithm>
#include <array>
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
    if (readCommandLine(in, line)) continueAfter(line);
}

// The engine is to move only once a command has made it so.
void CommandLoop::continueAfter(std::string_view firstLine) {
    std::string line;
    for (bool more = handleLine(firstLine); more; more = handleLine(line)) {
        out.flush();
        engineTurn();
        if (!readCommandLine(in, line)) return;
    }
}

// The first test that holds decides; "starts with" is a plain prefix test on
// the line as read, so "newx" is "new" and a leading blank matches nothing.
bool CommandLoop::handleLine(std::string_view line) {
    const auto startsWith = [&](std::string_view word) { return line.starts_with(word); };
    int value = 0;
    if (startsWith("xboard")) {
    } else if (startsWith("new")) {
        position->newGame();
        regenerate();
        game.engineSide = BLACK;
        openingBook->enabled = true;
    } else if (startsWith("quit")) {
        return false;
    } else if (startsWith("force")) {
        game.engineSide = EMPTY;
        openingBook->enabled = false;
    } else if (startsWith("white")) {
        setSide(WHITE);
    } else if (startsWith("black")) {
        setSide(BLACK);
    } else if (startsWith("level")) {
        setLevel(line);
    } else if (startsWith("st")) {
        if (argument(line, value)) game.timeMs = static_cast<std::int64_t>(value) * 1000;
    } else if (startsWith("sd")) {
        if (argument(line, value)) game.maxDepth = value;
    } else if (startsWith("time")) {
        if (argument(line, value)) game.timeMs = static_cast<std::int64_t>(value) * 10;
    } else if (startsWith("otim")) {
    } else if (startsWith("go")) {
        game.engineSide = position->side;
    } else if (startsWith("hint")) {
        hint();
    } else if (startsWith("undo")) {
        takeBack(1);
    } else if (startsWith("remove")) {
        takeBack(2);
    } else if (line == "post") {
        game.post = true;
    } else if (line == "nopost") {
        game.post = false;
    } else if (startsWith("setboard")) {
        setBoardFrom(line);
    } else if (startsWith("protover")) {
        out << FEATURES << std::flush;
    } else if (line.size() >= 4) {
        playOpponentMove(line);
    } else {
        out << "Unknown command: " << line << '\n';
    }
    return true;
}

// After every change of position the ply-0 list holds its moves, so that the
// opponent's moves can be looked up in it.
void CommandLoop::regenerate() { position->generateMoves(); }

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
    checkGameEnd(b, out);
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
    while (b.side == game.engineSide) {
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
        checkGameEnd(b, out);
    }
}

// A hint is the move the engine would play, always found against the clock;
// with the history full no move could be played, and none is suggested.
void CommandLoop::hint() {
    if (position->historyFull()) return;
    Search& s = *searchState;
    s.think(game.post ? 1 : 0, game.movesDone, game.incrementMs, game.movesPerControl, game.timeMs, *position);
    if (const std::optional<Move> move = s.bestMove()) out << "Hint: " << toText(*move) << '\n';
}

}  // namespace kestrova
