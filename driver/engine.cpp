#include "driver/engine.h"

#include <chrono>
#include <thread>

#include "search/root_moves.h"

namespace kestrova {

namespace {

// How often a level that waits to answer looks for input.
constexpr auto LEVEL_WAIT_STEP = std::chrono::milliseconds(2);

}  // namespace

// The board scores quiet moves with the searcher's history table, so the
// searcher comes first.
Engine::Engine(SearchReporter& reporter)
    : openingBook(std::make_unique<OpeningBook>()),
      searcher(std::make_unique<Search>(*openingBook, reporter)),
      board(std::make_unique<Board>(searcher->historyScores)) {}

void Engine::newGame() {
    board->newGame();
    board->generateMoves();
}

bool Engine::setPosition(std::string_view fen) {
    board->newGame();
    const bool taken = board->setBoard(fen);
    if (!taken) board->newGame();
    board->generateMoves();
    return taken;
}

void Engine::setSideToMove(int colour) {
    board->setSideToMove(colour);
    board->generateMoves();
}

std::string Engine::setChess960Castling(std::string_view field) {
    std::string refusal = board->setChess960Castling(field);
    board->generateMoves();
    return refusal;
}

MovePlayed Engine::playMove(std::string_view text, bool exactText, CastlingText castling) {
    const int index = findMove(*board, text, castling);
    if (index < 0 || (exactText && toText(board->moveStack[index], castling) != text)) return MovePlayed::NOT_A_MOVE;
    if (board->historyFull() || !board->playGameMove(board->moveStack[index])) return MovePlayed::ILLEGAL;
    board->generateMoves();
    return MovePlayed::PLAYED;
}

void Engine::playOwnMove(const Move& move) {
    board->playGameMove(move);
    board->generateMoves();
    board->updateMenBaseline();
}

void Engine::noteMenBaseline() { board->updateMenBaseline(); }

bool Engine::takeBack(int moves) {
    if (board->hply < moves) return false;
    for (int i = 0; i < moves; ++i) board->takeBackGameMove();
    board->generateMoves();
    return true;
}

bool Engine::namesAMove(std::string_view text) const { return findMove(*board, text) >= 0; }

std::optional<Move> Engine::legalMoveNamed(std::string_view text, CastlingText castling) {
    const int index = findMove(*board, text, castling);
    if (index < 0 || toText(board->moveStack[index], castling) != text || !board->tryMove(board->moveStack[index]))
        return std::nullopt;
    return board->moveStack[index];
}

bool Engine::hasLegalMove() { return firstLegalRootMove(*board).has_value(); }

// The draw by repetition holds when the position stands for the fourth time.
// The search's quick count of occupied squares is never below the exact
// count (no castling, capture or pawn move lies between two equal
// positions), so it spares the exact count's walk back through the game in
// most positions.
GameEnd Engine::gameEnd() {
    Board& b = *board;
    if (!firstLegalRootMove(b)) {
        if (!b.inCheck(b.side)) return GameEnd::STALEMATE;
        return b.side == WHITE ? GameEnd::WHITE_MATED : GameEnd::BLACK_MATED;
    }
    if (b.fifty > 3 && b.repetitions(3) == 3 && b.sameEarlierPositions() == 3) return GameEnd::REPETITION;
    if (b.fifty >= 100) return GameEnd::FIFTY_MOVES;
    if (b.insufficientMaterial()) return GameEnd::INSUFFICIENT_MATERIAL;
    return GameEnd::NONE;
}

bool Engine::resizeHash(int megabytes) { return searcher->transpositionTable().resize(megabytes); }

void Engine::clearHash() { searcher->transpositionTable().clear(); }

void Engine::setInputHook(const std::atomic<bool>* pending, InputHook hook, void* owner) {
    searcher->setInputHook(pending, hook, owner);
    inputHook = hook;
    inputOwner = owner;
}

EngineMove Engine::go(const SearchLimits& limits) {
    searcher->go(limits, *board);
    if (const Level* level = searcher->playedAtLevel()) answerLikeAPerson(*level, limits);
    return {searcher->bestMove(), searcher->expectedReply(), searcher->choseFromBook(), searcher->stopped,
            searcher->nodesOfAllThreads()};
}

// A weak level finds its move in a few thousand nodes; answering at once
// would look like no person, and waiting out the whole budget would throw
// the clock away. The wait, which the level draws, stays under the move's
// budget; a stop or quit heard by the input hook ends it. A search that only
// a stop ends (infinite, or begun as a ponder search) does not wait.
void Engine::answerLikeAPerson(const Level& level, const SearchLimits& limits) {
    if (limits.infinite || limits.ponder) return;
    const std::int64_t budget = searcher->moveBudgetMs();
    if (budget <= 0) return;
    const std::int64_t until = searcher->startTime + level.answerAfterMs(budget, searcher->nodes);
    while (nowMs() < until) {
        if (inputHook != nullptr && inputHook(inputOwner)) return;
        std::this_thread::sleep_for(LEVEL_WAIT_STEP);
    }
}

}  // namespace kestrova
