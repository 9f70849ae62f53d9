// The engine both protocols drive: the board, the searcher and the opening
// book, built once for the whole run, and what a front end asks of them.
// The front end sets the position on the board, fills a limits record from
// its own commands and words the search's reports as its protocol wants.
#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "board/board.h"
#include "book/book.h"
#include "search/limits.h"
#include "search/report.h"
#include "search/search.h"

namespace kestrova {

class Engine {
public:
    // Reports of every search go to `reporter`, which must outlive the engine.
    explicit Engine(SearchReporter& reporter);

    Board& board() { return *position; }
    const Board& board() const { return *position; }
    Search& search() { return *searcher; }
    const Search& search() const { return *searcher; }
    OpeningBook& book() { return *openingBook; }

    // Searches the current position as the limits ask; on return the chosen
    // move is bestMove(). The board is left as it was.
    void go(const SearchLimits& limits) { searcher->go(limits, *position); }
    // While a ponder search runs (from the input hook): the move pondered on
    // was played, and the search goes on against its clock.
    void ponderHit() { searcher->ponderHit(); }
    // The input hook the search calls where it reads the clock; a hook that
    // answers true stops the search.
    void setInputHook(const std::atomic<bool>* pending, InputHook hook, void* owner) {
        searcher->setInputHook(pending, hook, owner);
    }

    std::optional<Move> bestMove() const { return searcher->bestMove(); }
    SearchStatus status() const { return searcher->status(); }
    // The first legal move of the root's list, none when the side to move
    // has none. It tries moves as a search does (search/root_moves.h).
    std::optional<Move> firstLegalMove() { return firstLegalRootMove(*position); }

    // The cache in whole megabytes; false, and the cache as it was, when the
    // machine cannot give that much.
    bool resizeHash(int megabytes);
    void clearHash();

private:
    // The board (about 3 MB: the move stack of every ply, the game's history
    // and the pawn cache) and the searcher (the principal-variation triangle,
    // the history table and the iteration timings) live on the heap,
    // allocated once when the engine is built: main and every test build
    // their front end on the stack, and a thread's stack can be as small as
    // 512 KB.
    std::unique_ptr<OpeningBook> openingBook;
    std::unique_ptr<Search> searcher;
    std::unique_ptr<Board> position;
};

}  // namespace kestrova
