// The static evaluation: a sum of terms per colour (material, piece-square
// values, pawn structure, king position and shelter, rook placement, a few
// bonuses, mobility), in one of two schemes chosen by white's piece material.

#include <algorithm>
#include <cstdint>

#include "eval/evaluate.h"

namespace kestrova {
namespace {

constexpr int C_FILE = 2;
constexpr int F_FILE = 5;
constexpr int H_FILE = 7;

// Pieces are visited through the piece lists: for one colour and kind, the
// squares the pieces stand on.
struct ListedSquares {
    const int* first;
    int count;
    const int* begin() const { return first; }
    const int* end() const { return first + count; }
};

ListedSquares listed(const PieceList& lists, int colour, int kind) {
    return {lists.squares[colour][kind], lists.counts[colour][kind]};
}

int menOf(const PieceList& lists, int colour) {
    const int* count = lists.counts[colour];
    return count[PAWN] + count[KNIGHT] + count[BISHOP] + count[ROOK] + count[QUEEN];
}

// One colour's view of the board, in which white's and black's pawn and rook
// rules are the same rule. A square's depth is the number of rows it lies in
// front of the colour's own back rank (0 there, 7 on the far rank).
struct SideView {
    const Board& board;
    int colour;
    int opponent;
    int flip;     // 7 for white, 0 for black: depth = row ^ flip
    int forward;  // square step toward the far side

    SideView(const Board& b, int c)
        : board(b), colour(c), opponent(c ^ 1), flip(c == WHITE ? 7 : 0), forward(c == WHITE ? -8 : 8) {}

    int depth(int square) const { return rowOf(square) ^ flip; }
    bool opponentPawnAt(int square) const { return board.piece[square] == PAWN && board.color[square] == opponent; }
};

// The same view of the rear-pawn rows, read as depths. A file without an own
// pawn reads depth 7, as if its pawn stood beyond every other, so it never
// holds a pawn behind or level with another; a file without an opponent pawn
// reads depth 0, so it never holds one in front. File index i = file + 1; the
// border indices 0 and 9 read as empty files.
struct PawnFiles {
    const int* ownRear;
    const int* opponentRear;
    int flip;

    PawnFiles(const RearPawnRows& rows, int colour)
        : ownRear(colour == WHITE ? rows.white : rows.black),
          opponentRear(colour == WHITE ? rows.black : rows.white),
          flip(colour == WHITE ? 7 : 0) {}

    int ownRearDepth(int i) const { return ownRear[i] ^ flip; }
    int opponentRearDepth(int i) const { return opponentRear[i] ^ flip; }
    bool ownPawnOn(int i) const { return ownRearDepth(i) != 7; }
    bool opponentPawnOn(int i) const { return opponentRearDepth(i) != 0; }
};

// A pawn is backward when neither neighbouring file has an own pawn level
// with or behind it to support its advance, and an opponent pawn already
// guards the square in front of it. Only a pawn on its second to fifth rank
// counts. `ownRear` holds the depth of the own rearmost pawn per file.
bool isBackward(const SideView& view, int sq, const int (&ownRear)[10], int i, int depth) {
    if (depth > 4 || ownRear[i - 1] <= depth || ownRear[i + 1] <= depth) return false;
    const int guardRow = sq + 2 * view.forward;
    return (fileOf(sq) != H_FILE && view.opponentPawnAt(guardRow + 1)) ||
           (fileOf(sq) != 0 && view.opponentPawnAt(guardRow - 1));
}

// Material, square value and structure of every pawn of the colour. The
// rear-pawn depths of the files are read once into local arrays: this loop
// runs for every pawn at every quiescence node.
int pawnTerms(const SideView& view, const PawnFiles& files, const SquareTable& table) {
    int own[10], opponent[10];
    for (int i = 0; i < 10; ++i) {
        own[i] = files.ownRearDepth(i);
        opponent[i] = files.opponentRearDepth(i);
    }
    int score = 0;
    for (int sq : listed(view.board.pieceLists, view.colour, PAWN)) {
        const int i = fileOf(sq) + 1;
        const int depth = view.depth(sq);
        score += MATERIAL_VALUE[PAWN] + table[sq];
        // Of two pawns on a file only the front one is charged.
        if (own[i] < depth) score += DOUBLED_PAWN;
        const bool openFile = opponent[i] == 0;
        if (own[i - 1] == 7 && own[i + 1] == 7)
            score += openFile ? ISOLATED_PAWN_OPEN : ISOLATED_PAWN;
        else if (isBackward(view, sq, own, i, depth))
            score += openFile ? BACKWARD_PAWN_OPEN : BACKWARD_PAWN;
        // Passed: no opponent pawn in front of it on its own or a neighbouring
        // file; one level with it on a neighbouring file cannot stop it.
        if (opponent[i - 1] <= depth && opponent[i] <= depth && opponent[i + 1] <= depth)
            score += depth * PASSED_PAWN_STEP;
    }
    return score;
}

// A rook's bonus on a file with no own pawn: open, or half open with an
// opponent pawn on it.
int rookFileBonus(const PawnFiles& files, int i) {
    if (files.ownPawnOn(i)) return 0;
    return files.opponentPawnOn(i) ? ROOK_HALF_OPEN_FILE : ROOK_OPEN_FILE;
}

// The pawn shelter of a king on its back rank: the two files nearest the
// corner fully, the third at half weight (rounded down).
int cornerShelter(int colour, const RearPawnRows& rows, int corner, int next, int third) {
    const auto shelter = [&](int i) { return colour == WHITE ? kingShelterWhite(i, rows) : kingShelterBlack(i, rows); };
    return shelter(corner) + shelter(next) + (shelter(third) >> 1);
}

// Everything the evaluation takes from the pawns alone, worked out for a
// placement and scheme met for the first time.
void fillPawnStructure(const Board& board, bool endgame, Board::PawnCacheEntry& entry) {
    const RearPawnRows rows = rearPawnRows(board);
    entry.score = 0;
    for (int colour : {WHITE, BLACK}) {
        const SideView view(board, colour);
        const PawnFiles files(rows, colour);
        const bool white = colour == WHITE;
        const int terms = pawnTerms(view, files,
                                    endgame ? (white ? PAWN_PST_WHITE_ENDGAME : PAWN_PST_BLACK_ENDGAME)
                                            : (white ? PAWN_PST_WHITE : PAWN_PST_BLACK));
        entry.score += white ? terms : -terms;
        entry.queenSideShelter[colour] = static_cast<signed char>(cornerShelter(colour, rows, 1, 2, 3));
        entry.kingSideShelter[colour] = static_cast<signed char>(cornerShelter(colour, rows, 8, 7, 6));
        for (int file = 0; file < 8; ++file)
            entry.rookFileBonus[colour][file] = static_cast<signed char>(rookFileBonus(files, file + 1));
    }
}

// The two schemes weigh pawns by different square tables, so each keeps its
// own cache entries for a placement: its number is mixed into the key.
constexpr std::uint64_t MIDDLE_GAME_PAWN_KEY = 0x3c6ef372fe94f82b;
constexpr std::uint64_t ENDGAME_PAWN_KEY = 0xa54ff53a5f1d36f1;

// The pawn structure of the position, from the cache when this placement
// was met before.
const Board::PawnCacheEntry& pawnStructure(Board& board, bool endgame) {
    const std::uint64_t key = board.pawnKey ^ (endgame ? ENDGAME_PAWN_KEY : MIDDLE_GAME_PAWN_KEY);
    Board::PawnCacheEntry& entry = board.pawnCache[key & (Board::PAWN_CACHE_SIZE - 1)];
    if (entry.key != key) {
        fillPawnStructure(board, endgame, entry);
        entry.key = key;
    }
    return entry;
}

// Castling matters only while the opponent has the pieces to attack a king.
// In the middle-game scheme white always has them, so for black the test
// always passes; for white it needs black's piece material. The lopsided test
// is kept on purpose: it is how the engine has always scored castling, its
// play and its bench signature rest on it, and an even-handed test would
// change scores, move order and node counts. Change it only together with a
// new signature and a match that shows the engine plays no worse for it.
int castlingTerm(const SideView& view, int opponentPieceMaterial) {
    if (opponentPieceMaterial <= ENDGAME_THRESHOLD) return 0;
    const bool castled = view.colour == WHITE ? view.board.whiteCastled : view.board.blackCastled;
    if (castled) return CASTLED_BONUS;
    const int bothRights =
        view.colour == WHITE ? WHITE_KING_SIDE | WHITE_QUEEN_SIDE : BLACK_KING_SIDE | BLACK_QUEEN_SIDE;
    return (view.board.castle & bothRights) == bothRights ? UNCASTLED_PENALTY : 0;
}

// The king's square, and on its back rank the pawns in front of it when it
// stands toward a corner.
int middleGameKingTerms(const SideView& view, const SquareTable& table, const Board::PawnCacheEntry& pawns) {
    const int king = view.board.pieceLists.kingSquare(view.colour);
    int score = table[king];
    if (view.depth(king) != 0) return score;
    if (fileOf(king) <= C_FILE) score += pawns.queenSideShelter[view.colour];
    if (fileOf(king) >= F_FILE) score += pawns.kingSideShelter[view.colour];
    return score;
}

// A lone rook on the back rank between its king and the corner (king on the
// b- or c-file with the rook toward a, or on the f-, g- or h-file with the
// rook toward h) cannot get out; a king in the centre never shuts it in.
bool isTrappedRook(const SideView& view, int rook) {
    const int king = view.board.pieceLists.kingSquare(view.colour);
    if (view.depth(rook) != 0 || view.depth(king) != 0) return false;
    const int kingFile = fileOf(king);
    const int rookFile = fileOf(rook);
    return (kingFile <= C_FILE && rookFile < kingFile) || (kingFile >= F_FILE && rookFile > kingFile);
}

// Two rooks on one rank or file see each other unless a pawn, minor piece or
// king stands between them; a queen or rook on the line does not hide them.
bool rooksConnected(const Board& board, int a, int b) {
    const int lo = a < b ? a : b;
    const int hi = a < b ? b : a;
    const int step = rowOf(lo) == rowOf(hi) ? 1 : fileOf(lo) == fileOf(hi) ? 8 : 0;
    if (step == 0) return false;
    for (int sq = lo + step; sq < hi; sq += step) {
        const int kind = board.piece[sq];
        if (kind == PAWN || kind == KNIGHT || kind == BISHOP || kind == KING) return false;
    }
    return true;
}

int middleGameRookTerms(const SideView& view, const Board::PawnCacheEntry& pawns) {
    const ListedSquares rooks = listed(view.board.pieceLists, view.colour, ROOK);
    const signed char* fileBonus = pawns.rookFileBonus[view.colour];
    int score = 0;
    for (int sq : rooks) {
        score += fileBonus[fileOf(sq)];
        if (view.depth(sq) == 6) score += ROOK_ON_SEVENTH;
    }
    if (rooks.count == 1 && isTrappedRook(view, rooks.first[0])) score += TRAPPED_ROOK;
    if (rooks.count >= 2 && rooksConnected(view.board, rooks.first[0], rooks.first[1])) score += ROOKS_CONNECTED;
    return score;
}

}  // namespace

RearPawnRows rearPawnRows(const Board& board) {
    RearPawnRows rows;
    for (int i = 0; i < 10; ++i) {
        rows.white[i] = 0;
        rows.black[i] = 7;
    }
    for (int sq : listed(board.pieceLists, WHITE, PAWN)) {
        int& row = rows.white[fileOf(sq) + 1];
        row = std::max(row, rowOf(sq));
    }
    for (int sq : listed(board.pieceLists, BLACK, PAWN)) {
        int& row = rows.black[fileOf(sq) + 1];
        row = std::min(row, rowOf(sq));
    }
    return rows;
}

int evaluate(Board& board) {
    const PieceList& pieceLists = board.pieceLists;
    const int material[2] = {board.pieceMaterial[WHITE], board.pieceMaterial[BLACK]};
    // White's piece material alone picks the scheme, for both colours.
    const bool endgame = material[WHITE] <= ENDGAME_THRESHOLD;
    if (endgame && board.insufficientMaterial()) return 0;

    int score[2] = {0, 0};

    // Material lead: more piece material than the opponent.
    if (material[WHITE] != material[BLACK]) score[material[WHITE] > material[BLACK] ? WHITE : BLACK] += MATERIAL_LEAD;

    // Trade bonus: the side ahead in total material likes exchanges once the
    // opponent has fewer men than when the engine started thinking, provided
    // it keeps pieces enough to use the lead.
    const int total[2] = {material[WHITE] + MATERIAL_VALUE[PAWN] * pieceLists.counts[WHITE][PAWN],
                          material[BLACK] + MATERIAL_VALUE[PAWN] * pieceLists.counts[BLACK][PAWN]};
    if (total[WHITE] != total[BLACK]) {
        const int ahead = total[WHITE] > total[BLACK] ? WHITE : BLACK;
        const int behind = ahead ^ 1;
        const int baseline = behind == WHITE ? board.whiteMenBaseline : board.blackMenBaseline;
        if (menOf(pieceLists, behind) < baseline && material[ahead] > PIECE_MATERIAL_FLOOR) score[ahead] += TRADE_BONUS;
    }

    const Board::PawnCacheEntry& pawns = pawnStructure(board, endgame);
    score[WHITE] += pawns.score;

    for (int colour : {WHITE, BLACK}) {
        const SideView view(board, colour);
        const bool white = colour == WHITE;
        int& own = score[colour];
        // Material of the pieces, and the knights' and bishops' squares.
        own += board.pieceSquareSum[colour];
        if (pieceLists.counts[colour][BISHOP] == 2) own += BISHOP_PAIR;
        if (endgame) {
            own += KING_PST_ENDGAME[pieceLists.kingSquare(colour)];
        } else {
            own += castlingTerm(view, material[colour ^ 1]);
            own += middleGameKingTerms(view, white ? KING_PST_WHITE : KING_PST_BLACK, pawns);
            own += middleGameRookTerms(view, pawns);
            own += board.mobility[colour];
        }
    }

    return board.side == WHITE ? score[WHITE] - score[BLACK] : score[BLACK] - score[WHITE];
}

}  // namespace kestrova
