// The engine both protocols drive: the board, the searcher and the opening
// book, built once for the whole run, behind the verbs a front end needs.
// The front end reads the position, changes it only through these verbs,
// fills a limits record from its own commands and words the search's
// reports as its protocol wants.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "board/board.h"
#include "board/notation.h"
#include "board/perft.h"
#include "book/book.h"
#include "search/limits.h"
#include "search/report.h"
#include "search/search.h"
#include "search/wdl.h"

namespace kestrova {

// What a search chose: the move (none when the side to move has no legal
// move), the reply it expects, whether the book gave the move, and whether a
// stop cut the search short.
struct EngineMove {
    std::optional<Move> move;
    std::optional<Move> ponder;
    bool fromBook = false;
    bool stopped = false;
    std::int64_t nodes = 0;  // searched for it
};

// How a move named by the controller fared.
enum class MovePlayed { PLAYED, NOT_A_MOVE, ILLEGAL };

// How the game stands by the rules, after the move that led here.
enum class GameEnd { NONE, WHITE_MATED, BLACK_MATED, STALEMATE, REPETITION, FIFTY_MOVES, INSUFFICIENT_MATERIAL };

class Engine {
public:
    // Reports of every search go to `reporter`, which must outlive the engine.
    explicit Engine(SearchReporter& reporter);

    // What the front ends ask of the position. Every change goes through the
    // verbs below, which leave the root's moves generated, so that the
    // controller's moves can be looked up in them.
    int sideToMove() const { return board->side; }
    bool sideToMoveInCheck() const { return board->inCheck(board->side); }
    // What the win/draw/loss chances of a score depend on besides it.
    int materialForWdl() const { return wdlMaterial(*board); }
    // Whether the game has as many moves as the history holds: no move can be
    // played or searched for.
    bool historyFull() const { return board->historyFull(); }
    // Whether the text names one of the root's moves, legal or not.
    bool namesAMove(std::string_view text) const;
    // The leaves under each legal root move at `depth`, passed to
    // counted(move, leaves) in generation order; returns their sum.
    template <typename Counted>
    std::int64_t perftDivided(int depth, Counted counted) {
        const std::int64_t total = kestrova::perftDivided(*board, depth, counted);
        board->generateMoves();
        return total;
    }

    // The initial position, with no history.
    void newGame();
    // A new game from a Forsyth-Edwards text; a text the board cannot take
    // leaves the initial position and answers false.
    bool setPosition(std::string_view fen);
    // The castling rights of the position read again as Chess960's field
    // gives them, rooks named by their files; the reason when they cannot
    // hold, empty when they do.
    std::string setChess960Castling(std::string_view field);
    // Changes the side to move by hand (xboard's "white" and "black").
    void setSideToMove(int colour);
    // A move of the game, named by its text among the root's moves; with
    // `exactText` only as the engine itself writes it, castling as `castling`
    // says. A full history refuses every move as illegal.
    MovePlayed playMove(std::string_view text, bool exactText, CastlingText castling = CastlingText::KING_MOVE);
    // The engine's own move, as a search chose it; the men left after it
    // are what the evaluation compares against in the moves to come.
    void playOwnMove(const Move& move);
    // The men left now are what the evaluation compares against.
    void noteMenBaseline();
    // Takes back this many moves of the game; false, and nothing taken back,
    // when the game has fewer.
    bool takeBack(int moves);
    // The root's move of that exact text when it is legal; it tries the move
    // as a search does (search/root_moves.h).
    std::optional<Move> legalMoveNamed(std::string_view text, CastlingText castling);
    // Whether the side to move has a legal move; it tries moves as a search
    // does, up to the first legal one.
    bool hasLegalMove();
    // Mate, stalemate, and the draws a player may claim or the rules make.
    GameEnd gameEnd();

    // The transposition table in whole megabytes (0: none); false, and the
    // table as it was, when the machine cannot give that much. The engine is
    // built without one.
    bool resizeHash(int megabytes);
    void clearHash();
    // The threads searches run on (search/helper_threads.h), made now;
    // returns how many there are, fewer when the machine cannot start that
    // many. The engine is built with one.
    int setThreads(int count) { return searcher->setThreads(count); }

    // Searches the current position as the limits ask (the book first when
    // they allow it). The board is left as it was.
    EngineMove go(const SearchLimits& limits);
    // While a ponder search runs (from the input hook): the move pondered on
    // was played, and the search goes on against its clock.
    void ponderHit() { searcher->ponderHit(); }
    // The input hook the search calls where it reads the clock, and a level
    // while it waits to answer; a hook that answers true stops either.
    void setInputHook(const std::atomic<bool>* pending, InputHook hook, void* owner);
    // Where an analysis stands, and the best move it has found so far.
    SearchStatus status() const { return searcher->status(); }
    std::optional<Move> bestMove() const { return searcher->bestMove(); }

private:
    friend struct EngineTestDoor;  // tests/engine_door.h

    void answerLikeAPerson(const Level& level, const SearchLimits& limits);

    // The board (about 3 MB: the move stack of every ply, the game's history
    // and the pawn cache) and the searcher (the principal-variation triangle,
    // the history table and the iteration timings) live on the heap,
    // allocated once when the engine is built: main and every test build
    // their front end on the stack, and a thread's stack can be as small as
    // 512 KB.
    std::unique_ptr<OpeningBook> openingBook;
    std::unique_ptr<Search> searcher;
    std::unique_ptr<Board> board;
    InputHook inputHook = nullptr;
    void* inputOwner = nullptr;
};

}  // namespace kestrova
