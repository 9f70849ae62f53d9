#include "driver/uci_loop.h"

#include <algorithm>
#include <array>
#include <ostream>

#include "board/notation.h"
#include "driver/command_text.h"
#include "driver/game_end.h"
#include "driver/uci_position.h"

namespace kestrova {

namespace {

constexpr std::string_view BLANKS = " \t\f\v\n\r";

constexpr std::string_view IDENTITY =
    "id name Kestrova 0.6\n"
    "id author the Kestrova developers\n"
    // The engine keeps no hash table and searches on one thread; testers
    // that set these options find them all the same.
    "option name Hash type spin default 1 min 1 max 1\n"
    "option name Threads type spin default 1 min 1 max 1\n"
    "option name OwnBook type check default true\n"
    "uciok\n";

constexpr std::array<std::string_view, 11> COMMANDS = {
    "uci", "debug", "isready", "setoption", "register", "ucinewgame", "position", "go", "stop", "ponderhit", "quit"};

// A command word and the rest of its line. UCI asks an engine to pass over
// words it does not know and read the rest of the line, so the command is
// the first word that names one; none when no word does.
struct Command {
    std::string_view word;
    std::string_view arguments;
};

Command commandOf(std::string_view line) {
    for (std::size_t pos = line.find_first_not_of(BLANKS); pos != std::string_view::npos;
         pos = line.find_first_not_of(BLANKS, pos)) {
        const std::size_t end = std::min(line.find_first_of(BLANKS, pos), line.size());
        const std::string_view word = line.substr(pos, end - pos);
        if (std::find(COMMANDS.begin(), COMMANDS.end(), word) != COMMANDS.end()) return {word, line.substr(end)};
        pos = end;
    }
    return {};
}

std::string shortened(std::string_view text) {
    constexpr std::size_t MOST = 40;
    return text.size() <= MOST ? std::string(text) : std::string(text.substr(0, MOST)) + "...";
}

bool sameLetters(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The words of a text joined by single blanks.
std::string joinWords(std::string_view text) {
    std::string joined;
    for (std::size_t pos = text.find_first_not_of(BLANKS); pos != std::string_view::npos;
         pos = text.find_first_not_of(BLANKS, pos)) {
        const std::size_t end = std::min(text.find_first_of(BLANKS, pos), text.size());
        if (!joined.empty()) joined += ' ';
        joined += text.substr(pos, end - pos);
        pos = end;
    }
    return joined;
}

// "name N [value V]": the name and the value, each with single blanks
// between its words; false without the word "name" first.
bool splitOption(std::string_view arguments, std::string& name, std::string& value) {
    const std::string words = joinWords(arguments);
    if (!words.starts_with("name ")) return false;
    const std::string_view rest = std::string_view(words).substr(5);
    const std::size_t valueWord = rest == "value" || rest.starts_with("value ") ? 0 : rest.find(" value");
    if (valueWord == std::string_view::npos) {
        name = rest;
        value.clear();
    } else {
        name = rest.substr(0, valueWord);
        value = joinWords(rest.substr(valueWord).substr(valueWord == 0 ? 5 : 6));
    }
    return true;
}

}  // namespace

UciLoop::UciLoop(std::istream& source, std::ostream& output)
    : in(source),
      out(output),
      openingBook(std::make_unique<OpeningBook>()),
      searchState(std::make_unique<Search>(output, *openingBook)),
      position(std::make_unique<Board>(searchState->historyScores)) {
    openingBook->errorLinePrefix = "info string ";
    searchState->thinkingFormat = ThinkingFormat::UCI;
    searchState->setInputHook(&input.attention(), &UciLoop::hearInput, this);
    position->generateMoves();
}

void UciLoop::run() {
    input.start(in);
    std::string line;
    while (nextLine(line) && handleLine(line)) {
    }
}

void UciLoop::continueAfter(std::string_view firstLine) {
    if (handleLine(firstLine)) run();
}

bool UciLoop::nextLine(std::string& line) {
    if (deferred.empty()) return input.waitLine(line);
    line = std::move(deferred.front());
    deferred.pop_front();
    return true;
}

bool UciLoop::handleLine(std::string_view line) {
    const Command command = commandOf(line);
    const std::string_view word = command.word;
    if (word == "uci") {
        out << IDENTITY;
    } else if (word == "isready") {
        out << "readyok\n";
    } else if (word == "setoption") {
        setOption(command.arguments);
    } else if (word == "ucinewgame") {
        setPosition("startpos");
    } else if (word == "position") {
        setPosition(command.arguments);
    } else if (word == "go") {
        go(command.arguments);
    } else if (word == "quit") {
        return false;
    } else if (word.empty() && !joinWords(line).empty()) {
        info("unknown command " + shortened(joinWords(line)));
    }
    // "debug" and "register" ask for nothing this engine has; "stop" and
    // "ponderhit" with no search running have nothing to act on.
    out << std::flush;
    return !quitHeard;
}

void UciLoop::info(std::string_view text) { out << "info string " << text << '\n'; }

// Hash and Threads take only the one value they have; OwnBook switches the
// built-in book. Names are matched without regard to case, as UCI asks.
void UciLoop::setOption(std::string_view arguments) {
    std::string name, value;
    if (!splitOption(arguments, name, value)) {
        info("setoption needs: name NAME [value VALUE]");
        return;
    }
    if (sameLetters(name, "Hash") || sameLetters(name, "Threads")) {
        int number = 0;
        if (!parseNumber(value, number) || number != 1)
            info("option " + shortened(name) + " takes only the value 1, not " + shortened(value));
    } else if (sameLetters(name, "OwnBook")) {
        if (sameLetters(value, "true") || sameLetters(value, "false")) {
            ownBook = sameLetters(value, "true");
        } else {
            info("option OwnBook takes true or false, not " + shortened(value));
        }
    } else {
        info("no option named " + shortened(name));
    }
}

// A refused command leaves the position that the last accepted one set up,
// which is set up again from its own words.
void UciLoop::setPosition(std::string_view arguments) {
    const PositionSetup setup = setUpPosition(*position, arguments);
    if (setup.refusal.empty()) {
        acceptedPosition = arguments;
        fromInitialPosition = setup.fromInitialPosition;
        return;
    }
    info("position refused: " + setup.refusal + "; the position stays as it was");
    setUpPosition(*position, acceptedPosition);
}

void UciLoop::go(std::string_view arguments) {
    current = parseGo(arguments);
    for (const std::string& problem : current.problems) info(problem);
    if (current.searchMoves) info("searchmoves is not supported: every move is searched");
    pondering = current.ponder;
    stopHeard = false;

    const bool hasMove = firstLegalMove(*position).has_value();
    if (hasMove) {
        think(current);
    } else {
        out << (position->inCheck(position->side) ? "info depth 0 score mate 0\n" : "info depth 0 score cp 0\n");
    }
    // Under infinite and ponder UCI wants no answer before "stop", even from
    // a search that has ended by itself.
    if (!stopHeard && !quitHeard && (current.infinite || pondering)) waitForStop();
    if (quitHeard) return;
    const std::optional<Move> move = hasMove ? searchState->bestMove() : std::nullopt;
    out << "bestmove " << (move ? toText(*move) : "0000") << '\n' << std::flush;
}

// The book answers only for a game that began at the initial position and
// for a search that is to play; analysis and pondering search.
void UciLoop::think(const GoCommand& command) {
    Search& s = *searchState;
    Board& b = *position;
    openingBook->enabled = ownBook && fromInitialPosition && !command.infinite && !command.ponder;
    const int side = b.side;
    SearchLimits limits;
    if (command.depth > 0) {
        limits.maxDepth = command.depth;
    } else if (command.mate > 0) {
        limits.maxDepth = 2 * std::min(command.mate, MAX_PLY) - 1;
    }

    if (command.infinite || command.ponder) {
        s.thinkWithin(1, limits, b);
    } else if (command.moveTimeMs != GoCommand::NONE || command.nodes != GoCommand::NONE) {
        limits.moveTimeMs = command.moveTimeMs;
        limits.maxNodes = command.nodes;
        s.thinkWithin(1, limits, b);
    } else if (command.timeMs[side] == 0) {
        // A UCI clock always runs, and at 0 it has nothing left: the answer
        // is the best of a first look, given up at the first reading of the
        // clock (the first legal move in the search's order at worst).
        s.thinkWithin(1, SearchLimits{.maxDepth = 1, .moveTimeMs = 0}, b);
    } else if (command.depth > 0) {
        // As "sd" does under xboard, with the clock when one is given.
        s.thinkToDepth(1, command.depth, std::max<std::int64_t>(command.timeMs[side], 0), b);
    } else if (command.timeMs[side] != GoCommand::NONE) {
        s.think(1, 0, command.incrementMs[side], command.movesToGo, command.timeMs[side], b);
    } else {
        s.thinkWithin(1, limits, b);
    }
}

// Once the input has ended the controller is gone and no one waits for the
// search: any search takes the end of input for "stop", answers, and the
// loop ends.
bool UciLoop::hearInput(void* owner) {
    UciLoop& self = *static_cast<UciLoop*>(owner);
    while (self.input.popLine(self.heard))
        if (self.hearLine(self.heard)) return true;
    if (self.input.exhausted()) self.stopHeard = true;
    return self.stopHeard;
}

// What a search in progress answers at once, what stops it, and what waits
// for its "bestmove".
bool UciLoop::hearLine(std::string_view line) {
    const std::string_view word = commandOf(line).word;
    if (word == "isready") {
        out << "readyok\n" << std::flush;
    } else if (word == "stop") {
        stopHeard = true;
    } else if (word == "quit") {
        quitHeard = true;
    } else if (word == "ponderhit") {
        if (pondering) ponderHit();
    } else {
        deferred.emplace_back(line);
    }
    return stopHeard || quitHeard;
}

// The end of input is taken for "stop" here too; the loop then ends.
void UciLoop::waitForStop() {
    while (current.infinite || pondering) {
        if (!input.waitLine(heard)) {
            stopHeard = true;
            return;
        }
        if (hearLine(heard)) return;
    }
}

// The opponent played the move pondered on: from now the search is one
// against the clock, which runs from here, or against its move time.
void UciLoop::ponderHit() {
    pondering = false;
    Search& s = *searchState;
    const int side = position->side;
    if (current.moveTimeMs != GoCommand::NONE) {
        s.stopAt = nowMs() + current.moveTimeMs;
    } else if (current.timeMs[side] == 0) {
        s.stopAt = nowMs();  // nothing left on the clock
    } else if (current.timeMs[side] != GoCommand::NONE) {
        s.stopAt = nowMs() + Search::moveBudget(0, current.incrementMs[side], current.movesToGo, current.timeMs[side]);
    }
}

}  // namespace kestrova
