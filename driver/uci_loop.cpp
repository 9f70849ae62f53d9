#include "driver/uci_loop.h"

#include <algorithm>
#include <array>
#include <ostream>

#include "board/notation.h"
#include "driver/command_text.h"
#include "driver/uci_position.h"
#include "driver/version.h"

namespace kestrova {

namespace {

// A book move's line comes from a search of that move alone, as deep as
// this many nodes allow: enough for a real score, too few to be felt on the
// clock.
constexpr int BOOK_LINE_DEPTH = 8;
constexpr std::int64_t BOOK_LINE_NODES = 20000;

constexpr std::array<std::string_view, 11> COMMANDS = {
    "uci", "debug", "isready", "setoption", "register", "ucinewgame", "position", "go", "stop", "ponderhit", "quit"};

// A command word and the rest of its line. UCI asks an engine to pass over
// words it does not know and read the rest of the line, so the command is
// the first word that names one; none when no word does, nor in a line cut
// short.
struct CommandWord {
    std::string_view word;
    std::string_view arguments;
};

CommandWord findCommand(std::string_view line) {
    if (isCutShort(line)) return {};
    Words words(line);
    for (std::string_view word; words.next(word);)
        if (std::find(COMMANDS.begin(), COMMANDS.end(), word) != COMMANDS.end()) return {word, words.rest()};
    return {};
}

}  // namespace

UciLoop::UciLoop(std::istream& source, std::ostream& output)
    : in(source), out(output), reporter(output), engine(reporter) {
    engine.setInputHook(&input.attention(), &UciLoop::hearInput, this);
    engine.newGame();
    // The table as UCI announces it; one the machine cannot give is none.
    const OptionSetting table[] = {{findOption("Hash"), OptionValues::DEFAULT_HASH_MB}};
    if (!options.apply(table).empty()) {
        const OptionSetting none[] = {{findOption("Hash"), 0}};
        options.apply(none);
    }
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
    const CommandWord command = findCommand(line);
    const std::string_view word = command.word;
    if (word == "uci") {
        out << "id name " << ENGINE_NAME << ' ' << ENGINE_VERSION << "\nid author the Kestrova developers\n";
        Options::announce(out);
        out << "uciok\n";
    } else if (word == "isready") {
        out << "readyok\n";
    } else if (word == "setoption") {
        setOption(command.arguments);
    } else if (word == "ucinewgame") {
        setPosition("startpos");
        engine.clearHash();
    } else if (word == "position") {
        setPosition(command.arguments);
    } else if (word == "go") {
        go(command.arguments);
    } else if (word == "quit") {
        return false;
    } else if (word == "ponderhit") {
        info("ponderhit with no ponder search running is passed over");
    } else if (word.empty() && !joinWords(line).empty()) {
        info("unknown command " + quoted(joinWords(line)));
    }
    // "debug" and "register" ask for nothing this engine has; "stop" with no
    // search running has nothing to act on.
    out << std::flush;
    return !quitHeard;
}

void UciLoop::info(std::string_view text) { out << "info string " << text << '\n'; }

void UciLoop::setOption(std::string_view arguments) {
    const bool wasChess960 = options.values().chess960;
    for (const std::string& said : options.set(arguments)) info(said);
    if (options.values().chess960 != wasChess960) variantChanged();
}

// From now on castling is read and written in the new variant's form, and
// the position is read again in it; one the new variant cannot read (castling
// rooks named by their files, a castling move in the other form) gives way to
// the initial position, so that no position stands half in one variant.
void UciLoop::variantChanged() {
    reporter.setCastlingText(castlingText());
    const PositionSetup setup = setUpPosition(engine, acceptedPosition, castlingText());
    if (setup.refusal.empty()) return;
    info("the position cannot be read again with UCI_Chess960 " +
         std::string(options.values().chess960 ? "true" : "false") + " (" + setup.refusal +
         "): the position is the initial one");
    acceptedPosition = "startpos";
    fromInitialPosition = true;
    setUpPosition(engine, acceptedPosition, castlingText());
}

// A refused command leaves the position that the last accepted one set up,
// which is set up again from its own words.
void UciLoop::setPosition(std::string_view arguments) {
    const PositionSetup setup = setUpPosition(engine, arguments, castlingText());
    if (setup.refusal.empty()) {
        acceptedPosition = arguments;
        fromInitialPosition = setup.fromInitialPosition;
        return;
    }
    info("position refused: " + setup.refusal + "; the position stays as it was");
    setUpPosition(engine, acceptedPosition, castlingText());
}

void UciLoop::go(std::string_view arguments) {
    std::string_view first;
    if (Words(arguments).next(first) && first == "perft") return perft(arguments);
    GoCommand command = parseGo(arguments, engine.sideToMove());
    for (const std::string& problem : command.problems) info(problem);
    SearchLimits& limits = command.limits;
    limits.multiPv = options.values().multiPv;
    limits.moveOverheadMs = options.values().moveOverheadMs;
    limits.strength = options.values().strength;
    limits.clockUse = ClockUse::TARGET_AND_LIMIT;
    chooseSearchMoves(command.searchMoveTexts, limits.searchMoves);
    infinite = limits.infinite;
    pondering = limits.ponder;
    stopHeard = false;

    limits.useBook = bookMayAnswer(limits);
    reporter.setWdlMaterial(options.values().showWdl ? std::optional(engine.materialForWdl()) : std::nullopt);

    EngineMove chosen;
    if (engine.hasLegalMove()) {
        chosen = search(limits);
    } else {
        reporter.noLegalMove(engine.sideToMoveInCheck());
    }
    // Under infinite and ponder UCI wants no answer before "stop", even from
    // a search that has ended by itself.
    if (!stopHeard && !quitHeard && (infinite || pondering)) waitForStop();
    if (quitHeard) return;
    out << "bestmove " << (chosen.move ? toText(*chosen.move, castlingText()) : "0000");
    if (chosen.move && chosen.ponder) out << " ponder " << toText(*chosen.ponder, castlingText());
    out << '\n' << std::flush;
}

// "go perft N": the leaves under each legal root move at depth N, one line
// "MOVE: COUNT" each in generation order, a blank line and the total, as perft
// debuggers read them. The count runs to its end; input waits for it.
void UciLoop::perft(std::string_view arguments) {
    Words words(arguments);
    std::string_view word;
    words.next(word);  // "perft"
    int depth = 0;
    if (!words.next(word) || !parseNumber(word, depth) || depth < 1 || depth > LEAF_PLY) {
        info("go perft needs a depth from 1 to " + std::to_string(LEAF_PLY) + ", and is passed over");
        return;
    }
    const std::string extra = joinWords(words.rest());
    if (!extra.empty()) info("go perft takes a depth alone: " + quoted(extra) + " is passed over");
    const std::int64_t total = engine.perftDivided(depth, [&](const Move& move, std::int64_t leaves) {
        out << toText(move, castlingText()) << ": " << leaves << '\n';
    });
    out << "\nNodes searched: " << total << '\n';
}

// Each text must name a legal move exactly as the engine writes it; one that
// does not is left out, and a list with no legal move in it is no list.
void UciLoop::chooseSearchMoves(const std::vector<std::string_view>& texts, RootMoveChoice& chosen) {
    if (texts.empty()) return;
    for (const std::string_view text : texts) {
        const std::optional<Move> move = engine.legalMoveNamed(text, castlingText());
        if (!move) {
            info("searchmoves: " + quoted(text) + " is not a legal move here, and is left out");
            continue;
        }
        if (!chosen.contains(*move)) chosen.moves[chosen.count++] = *move;
    }
    if (chosen.count == 0) info("searchmoves names no legal move here: every move is searched");
}

// The book answers only for a game of standard chess that began at the
// The book answers only for a game of standard chess that began at the
// initial position and for a search that is to play, on the clock or with no
// limit at all; a search to a depth, a node count, a mate or a move time,
// analysis, pondering, chosen moves and several lines search. Its lines are
// standard chess's, so a Chess960 game, even one from the standard start,
// does without it.
bool UciLoop::bookMayAnswer(const SearchLimits& limits) const {
    const bool bareOrOnTheClock = limits.depth == 0 && limits.nodes == SearchLimits::NONE && limits.mate == 0 &&
                                  limits.moveTimeMs == SearchLimits::NONE && limits.searchMoves.count == 0;
    return options.values().ownBook && !options.values().chess960 && fromInitialPosition && bareOrOnTheClock &&
           !limits.infinite && !limits.ponder && limits.multiPv == 1;
}

// A book move is played as the book chose it, with the line and score of a
// short search of that move alone, as every move has its info line; its
// ponder move is that search's.
EngineMove UciLoop::search(const SearchLimits& limits) {
    const EngineMove chosen = engine.go(limits);
    if (!chosen.fromBook) return chosen;
    const Move move = *chosen.move;
    info("book move " + toText(move));
    SearchLimits look;
    look.depth = BOOK_LINE_DEPTH;
    look.nodes = BOOK_LINE_NODES;
    look.searchMoves.moves[0] = move;
    look.searchMoves.count = 1;
    return engine.go(look);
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
    const std::string_view word = findCommand(line).word;
    if (word == "isready") {
        out << "readyok\n" << std::flush;
    } else if (word == "stop") {
        stopHeard = true;
    } else if (word == "quit") {
        quitHeard = true;
    } else if (word == "ponderhit") {
        if (pondering) {
            ponderHit();
        } else {
            info("ponderhit with no ponder search running is passed over");
            out << std::flush;
        }
    } else {
        deferred.emplace_back(line);
    }
    return stopHeard || quitHeard;
}

// The end of input is taken for "stop" here too; the loop then ends.
void UciLoop::waitForStop() {
    while (infinite || pondering) {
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
    engine.ponderHit();
}

}  // namespace kestrova
