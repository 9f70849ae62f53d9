// The xboard command loop: banner, one command per line, the game's settings,
// the opponent's moves and take-backs, and the engine's own turn.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

#include "board/board.h"
#include "book/book.h"
#include "search/search.h"

namespace kestrova {

// What the controller has told the engine about the game it plays.
struct GameSettings {
    int engineSide = EMPTY;  // EMPTY: the engine plays neither side
    bool post = true;        // print a thinking line per iteration
    std::int64_t timeMs = 0;       // the engine's clock
    std::int64_t incrementMs = 0;  // per move
    int movesPerControl = 0;       // 0: the whole game is one period
    int movesDone = 0;             // engine moves in the current period
    int maxDepth = 0;              // fixed depth; 0 or less searches against the clock
};

// The start-up banner; a UCI controller skips it as lines it does not know.
void printBanner(std::ostream& out);

class CommandLoop {
public:
    CommandLoop(std::istream& in, std::ostream& out);

    // Prints the banner and handles lines until "quit" or the end of input.
    void run();
    // The same after the banner and a first line read by the caller.
    void continueAfter(std::string_view firstLine);
    // Handles one line; false when the program is to end.
    bool handleLine(std::string_view line);
    // While the engine is to move: think, announce, play, adjudicate.
    void engineTurn();

    const GameSettings& settings() const { return game; }
    Board& board() { return *position; }
    Search& searcher() { return *searchState; }
    OpeningBook& book() { return *openingBook; }

private:
    void regenerate();
    void setSide(int colour);
    void setLevel(std::string_view line);
    void setBoardFrom(std::string_view line);
    void playOpponentMove(std::string_view line);
    void takeBack(int moves);
    void hint();
    void think();

    std::istream& in;
    std::ostream& out;
    // The board (about 880 KB: the move stack of every ply and the game's
    // history) and the searcher (about 100 KB: the principal-variation
    // triangle and the history table) live on the heap, allocated once when
    // the loop is built: main and every test build a command loop on the
    // stack, and a thread's stack can be as small as 512 KB.
    std::unique_ptr<OpeningBook> openingBook;
    std::unique_ptr<Search> searchState;
    std::unique_ptr<Board> position;
    GameSettings game;
};

}  // namespace kestrova
