// kestrova-evalbench
// Times the static evaluation. Collects the positions of a short walk of the
// legal move tree from a few openings, middle games and endgames, each with
// the mobility its own move generation leaves, then scores them all many
// times over and prints the nanoseconds per evaluate call.
//
// A position is put back on the one board before each call, which costs time
// of its own; the tool times that alone as well and prints the difference.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "eval/evaluate.h"

using namespace kestrova;

namespace {

struct Root {
    std::string_view fen;
    int depth;
};

constexpr Root ROOTS[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 2},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 2},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 3},
    {"4k3/pp3ppp/8/3p4/3P4/8/PP3PPP/4K3 w - - 0 1", 3},
};

constexpr int PASSES = 400;

// What the evaluation reads of a board.
struct Position {
    int color[64];
    int piece[64];
    PieceList pieceLists;
    std::uint64_t occupied;
    std::uint64_t pawnKey;
    int pieceMaterial[2];
    int pieceSquareSum[2];
    int side;
    int castle;
    bool whiteCastled;
    bool blackCastled;
    int whiteMenBaseline;
    int blackMenBaseline;
    int mobility[2];
    int score;  // what evaluate gave on the board the position came from
};

// Board and Position name these fields alike, so one copy serves both ways.
template <class From, class To>
void copyEvaluatedFields(const From& from, To& to) {
    std::copy(std::begin(from.color), std::end(from.color), to.color);
    std::copy(std::begin(from.piece), std::end(from.piece), to.piece);
    to.pieceLists = from.pieceLists;
    to.occupied = from.occupied;
    to.pawnKey = from.pawnKey;
    std::copy(std::begin(from.pieceMaterial), std::end(from.pieceMaterial), to.pieceMaterial);
    std::copy(std::begin(from.pieceSquareSum), std::end(from.pieceSquareSum), to.pieceSquareSum);
    to.side = from.side;
    to.castle = from.castle;
    to.whiteCastled = from.whiteCastled;
    to.blackCastled = from.blackCastled;
    to.whiteMenBaseline = from.whiteMenBaseline;
    to.blackMenBaseline = from.blackMenBaseline;
    to.mobility[WHITE] = from.mobility[WHITE];
    to.mobility[BLACK] = from.mobility[BLACK];
}

void load(Board& board, const Position& p) {
    copyEvaluatedFields(p, board);
    board.xside = p.side ^ 1;
}

void collect(Board& board, int depth, std::vector<Position>& positions) {
    board.generateMoves();
    Position& position = positions.emplace_back();
    copyEvaluatedFields(board, position);
    position.score = evaluate(board);
    if (depth == 0) return;
    for (int i = board.firstMoveOfPly(); i < board.endOfPly(); ++i) {
        if (!board.makeMove(board.moveStack[i])) continue;
        collect(board, depth - 1, positions);
        board.unmakeMove();
    }
}

// A field the evaluation reads but Position does not carry would leave the
// one board with a stale value and time a different evaluation.
bool loadsEvaluateAsCollected(Board& board, const std::vector<Position>& positions) {
    for (const Position& p : positions) {
        load(board, p);
        if (evaluate(board) != p.score) return false;
    }
    return true;
}

// Nanoseconds per position for PASSES passes over all positions; with
// `evaluating` false the positions are only loaded. The sum of the scores (or
// of a loaded field) is returned through `checksum` so that nothing is
// optimised away.
double timePasses(Board& board, const std::vector<Position>& positions, bool evaluating, long long& checksum) {
    const auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < PASSES; ++pass) {
        for (const Position& p : positions) {
            load(board, p);
            checksum += evaluating ? evaluate(board) : board.pieceLists.counts[WHITE][PAWN];
        }
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / (static_cast<double>(PASSES) * static_cast<double>(positions.size()));
}

}  // namespace

int main() {
    static HistoryTable history{};
    auto board = std::make_unique<Board>(history);
    std::vector<Position> positions;
    for (const Root& root : ROOTS) {
        board->newGame();
        if (!board->setBoard(root.fen)) {
            std::fprintf(stderr, "kestrova-evalbench: cannot use the position \"%.*s\"\n",
                         static_cast<int>(root.fen.size()), root.fen.data());
            return 2;
        }
        collect(*board, root.depth, positions);
    }

    if (!loadsEvaluateAsCollected(*board, positions)) {
        std::fprintf(stderr, "kestrova-evalbench: a loaded position does not evaluate as the board it came from\n");
        return 1;
    }
    long long scores = 0;
    long long loads = 0;
    timePasses(*board, positions, true, scores);  // warm the caches
    scores = 0;
    const double loadOnly = timePasses(*board, positions, false, loads);
    const double withEvaluate = timePasses(*board, positions, true, scores);
    std::printf("positions %zu  passes %d  score sum %lld\n", positions.size(), PASSES, scores / PASSES);
    std::printf("load+evaluate %.1f ns  load %.1f ns  evaluate %.1f ns per call\n", withEvaluate, loadOnly,
                withEvaluate - loadOnly);
    return loads < 0 ? 1 : 0;
}
