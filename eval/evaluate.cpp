// The static evaluation: a sum of terms per colour (material, piece-square
// values, pawn structure, king position and shelter, rook placement, a few
// bonuses, mobility), in one of two schemes chosen by white's piece material.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "board/geometry.h"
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

// One colour's view of the board, in which white's and black's pawn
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
// rear-pawn depths of the files are read once into local arrays. A copy per
// colour, so that its depths and directions are constants.
template <int colour>
int pawnTerms(const Board& board, const RearPawnRows& rows, const SquareTable& table) {
    const SideView view(board, colour);
    const PawnFiles files(rows, colour);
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
        if (own[i - 1] == 7 && own[i + 1] == 7) score += openFile ? ISOLATED_PAWN_OPEN : ISOLATED_PAWN;
        else if (isBackward(view, sq, own, i, depth)) score += openFile ? BACKWARD_PAWN_OPEN : BACKWARD_PAWN;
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

// The shelters a pawn cache entry holds per colour, in this order.
enum KingShelterSlot { QUEEN_SIDE_SHELTER, NO_SHELTER, KING_SIDE_SHELTER };

// The pawn shelter of a king on its back rank: the two files nearest the
// corner fully, the third at half weight (rounded down).
template <int colour>
int cornerShelter(const RearPawnRows& rows, int corner, int next, int third) {
    const auto shelter = [&](int i) { return colour == WHITE ? kingShelterWhite(i, rows) : kingShelterBlack(i, rows); };
    return shelter(corner) + shelter(next) + (shelter(third) >> 1);
}

// One colour's part of a pawn cache entry. A copy per colour, so that the
// colour's depths, directions and tables are fixed when it is compiled.
template <int colour>
int fillColourPawnStructure(const Board& board, const RearPawnRows& rows, bool endgame, Board::PawnCacheEntry& entry) {
    const PawnFiles files(rows, colour);
    constexpr bool white = colour == WHITE;
    const int terms = pawnTerms<colour>(board, rows,
                                        endgame ? (white ? PAWN_PST_WHITE_ENDGAME : PAWN_PST_BLACK_ENDGAME)
                                                : (white ? PAWN_PST_WHITE : PAWN_PST_BLACK));
    entry.kingShelter[colour][QUEEN_SIDE_SHELTER] = static_cast<signed char>(cornerShelter<colour>(rows, 1, 2, 3));
    entry.kingShelter[colour][NO_SHELTER] = 0;
    entry.kingShelter[colour][KING_SIDE_SHELTER] = static_cast<signed char>(cornerShelter<colour>(rows, 8, 7, 6));
    for (int file = 0; file < 8; ++file)
        entry.rookFileBonus[colour][file] = static_cast<signed char>(rookFileBonus(files, file + 1));
    return terms;
}

// Everything the evaluation takes from the pawns alone, worked out for a
// placement and scheme met for the first time. Kept out of line: inlined, its
// arrays and registers were set up on every call to evaluate, though most
// calls find the placement cached.
[[gnu::noinline]] void fillPawnStructure(const Board& board, bool endgame, Board::PawnCacheEntry& entry) {
    const RearPawnRows rows = rearPawnRows(board);
    const int white = fillColourPawnStructure<WHITE>(board, rows, endgame, entry);
    const int black = fillColourPawnStructure<BLACK>(board, rows, endgame, entry);
    entry.score = static_cast<std::int16_t>(white - black);
}

// An entry stays 32 bytes, so that a pair of entries spans at most two cache
// lines. The pawn score fits its 16 bits with room to spare: eight pawns of a
// side come to a few thousand at the very most.
static_assert(sizeof(Board::PawnCacheEntry) == 32);

// The two schemes weigh pawns by different square tables, so each keeps its
// own cache entries for a placement: its number is mixed into the key.
constexpr std::uint64_t MIDDLE_GAME_PAWN_KEY = 0x3c6ef372fe94f82b;
constexpr std::uint64_t ENDGAME_PAWN_KEY = 0xa54ff53a5f1d36f1;

// The pawn structure of the position, from the cache when this placement
// was met before. A placement may stand in either entry of a pair, so that
// two placements met in turn that share a slot do not keep pushing each
// other out: the newest goes first, the one it displaces second.
const Board::PawnCacheEntry& pawnStructure(Board& board, bool endgame) {
    const std::uint64_t key = board.pawnKey ^ (endgame ? ENDGAME_PAWN_KEY : MIDDLE_GAME_PAWN_KEY);
    Board::PawnCacheEntry* pair = board.pawnCache.pairOf(key);
    if (pair[0].key == key) return pair[0];
    if (pair[1].key == key) return pair[1];
    pair[1] = pair[0];
    fillPawnStructure(board, endgame, pair[0]);
    pair[0].key = key;
    return pair[0];
}

// A colour's rules fixed at compile time: evaluate runs one copy of the
// piece terms per colour, so that no term picks white's or black's squares,
// rights or tables at run time.
template <int colour>
struct Rules {
    static constexpr int OPPONENT = colour ^ 1;
    static constexpr int BACK_ROW = colour == WHITE ? 7 : 0;
    static constexpr int SEVENTH_ROW = colour == WHITE ? 1 : 6;
    static constexpr int BOTH_RIGHTS =
        colour == WHITE ? WHITE_KING_SIDE | WHITE_QUEEN_SIDE : BLACK_KING_SIDE | BLACK_QUEEN_SIDE;
    static constexpr const SquareTable& KING_TABLE = colour == WHITE ? KING_PST_WHITE : KING_PST_BLACK;
    // Per square, a rook's bonus for its rank: the opponent's second rank
    // earns it. A lookup, so that the rook's rank needs no test.
    static constexpr std::array<std::int8_t, 64> ROOK_RANK_BONUS = [] {
        std::array<std::int8_t, 64> bonus{};
        for (int sq = 0; sq < 64; ++sq) bonus[sq] = rowOf(sq) == SEVENTH_ROW ? ROOK_ON_SEVENTH : 0;
        return bonus;
    }();
    // Per square, the pawn cache's shelter slot of a king standing there:
    // toward a corner of the back rank the pawns in front of it shelter it,
    // anywhere else none do. A lookup, so that the king's rank and file need
    // no tests.
    static constexpr std::array<std::int8_t, 64> SHELTER_SLOT = [] {
        std::array<std::int8_t, 64> slots{};
        for (int sq = 0; sq < 64; ++sq) {
            const bool backRank = rowOf(sq) == BACK_ROW;
            slots[sq] = !backRank              ? NO_SHELTER
                        : fileOf(sq) <= C_FILE ? QUEEN_SIDE_SHELTER
                        : fileOf(sq) >= F_FILE ? KING_SIDE_SHELTER
                                               : NO_SHELTER;
        }
        return slots;
    }();
};

// Castling matters only while the opponent has the pieces to attack a king.
// In the middle-game scheme white always has them, so for black the test
// always passes; for white it needs black's piece material. The lopsided test
// is kept on purpose: it is how the engine has always scored castling, its
// play and its bench signature rest on it, and an even-handed test would
// change scores, move order and node counts. Change it only together with a
// new signature and a match that shows the engine plays no worse for it.
template <int colour>
int castlingTerm(const Board& board) {
    if (board.pieceMaterial[Rules<colour>::OPPONENT] <= ENDGAME_THRESHOLD) return 0;
    const bool castled = colour == WHITE ? board.whiteCastled : board.blackCastled;
    if (castled) return CASTLED_BONUS;
    constexpr int bothRights = Rules<colour>::BOTH_RIGHTS;
    return (board.castle & bothRights) == bothRights ? UNCASTLED_PENALTY : 0;
}

// The king's square, and on its back rank the pawns in front of it when it
// stands toward a corner.
template <int colour>
int middleGameKingTerms(const Board& board, const Board::PawnCacheEntry& pawns) {
    const int king = board.pieceLists.kingSquare(colour);
    return Rules<colour>::KING_TABLE[king] + pawns.kingShelter[colour][Rules<colour>::SHELTER_SLOT[king]];
}

// Whether a castling right still held castles with the rook on `rook`.
bool mayCastleWith(const Board& board, int colour, int rook) {
    for (const bool kingSide : {true, false}) {
        const int right = rightIndex(colour, kingSide);
        if ((board.castle & rightBit(right)) != 0 && board.castling.byRight[right].rookFrom == rook) return true;
    }
    return false;
}

// A lone rook on the back rank between its king and the corner (king on the
// b- or c-file with the rook toward a, or on the f-, g- or h-file with the
// rook toward h) cannot get out; a king in the centre never shuts it in. A
// Chess960 king may start beside its rook there: while they may still castle
// together, castling lets the rook out. (In standard chess a right held puts
// the king in the centre, so this never decides.)
template <int colour>
bool isTrappedRook(const Board& board, int rook) {
    const int king = board.pieceLists.kingSquare(colour);
    if (rowOf(rook) != Rules<colour>::BACK_ROW || rowOf(king) != Rules<colour>::BACK_ROW) return false;
    const int kingFile = fileOf(king);
    const int rookFile = fileOf(rook);
    const bool shutIn = (kingFile <= C_FILE && rookFile < kingFile) || (kingFile >= F_FILE && rookFile > kingFile);
    return shutIn && !mayCastleWith(board, colour, rook);
}

// Two rooks on one rank or file see each other unless a pawn, minor piece or
// king stands between them; a queen or rook on the line does not hide them.
// Only the men between them are looked at, not the empty squares.
bool rooksConnected(const Board& board, int a, int b) {
    const int ray = geometry.lineRay[a][b];
    if (ray < 4) return false;  // not aligned, or on a diagonal
    std::uint64_t men = geometry.raySquares[a][ray] & ~geometry.raySquares[b][ray] & ~squareBit(b) & board.occupied;
    for (; men != 0; men &= men - 1) {
        const int kind = board.piece[std::countr_zero(men)];
        if (kind == PAWN || kind == KNIGHT || kind == BISHOP || kind == KING) return false;
    }
    return true;
}

// One rook's file and rank: the bonus for a file without own pawns, and for
// the opponent's second rank.
template <int colour>
int rookSquareTerms(int rook, const Board::PawnCacheEntry& pawns) {
    return pawns.rookFileBonus[colour][fileOf(rook)] + Rules<colour>::ROOK_RANK_BONUS[rook];
}

// The rooks' squares, and the two terms for the first rooks listed: a lone
// rook may be trapped, two may be connected. Most positions have one or two
// rooks a side, so those take no loop.
template <int colour>
int middleGameRookTerms(const Board& board, const Board::PawnCacheEntry& pawns) {
    const int count = board.pieceLists.counts[colour][ROOK];
    const int* rooks = board.pieceLists.squares[colour][ROOK];
    if (count == 0) return 0;
    int score = rookSquareTerms<colour>(rooks[0], pawns);
    if (count == 1) return isTrappedRook<colour>(board, rooks[0]) ? score + TRAPPED_ROOK : score;
    score += rookSquareTerms<colour>(rooks[1], pawns);
    for (int i = 2; i < count; ++i) score += rookSquareTerms<colour>(rooks[i], pawns);
    return rooksConnected(board, rooks[0], rooks[1]) ? score + ROOKS_CONNECTED : score;
}

// The terms of one colour's pieces and king: material and square values of
// the pieces, the bishop pair, and in the middle game castling, king safety,
// rook placement and mobility.
template <int colour>
int pieceTerms(const Board& board, bool endgame, const Board::PawnCacheEntry& pawns) {
    const PieceList& lists = board.pieceLists;
    int score = board.pieceSquareSum[colour];
    if (lists.counts[colour][BISHOP] == 2) score += BISHOP_PAIR;
    if (endgame) return score + KING_PST_ENDGAME[lists.kingSquare(colour)];
    return score + castlingTerm<colour>(board) + middleGameKingTerms<colour>(board, pawns) +
           middleGameRookTerms<colour>(board, pawns) + board.mobility[colour];
}

// Trade bonus: the side ahead in total material likes exchanges once the
// opponent has fewer men than when the engine started thinking, provided it
// keeps pieces enough to use the lead. Asked only of the side ahead.
template <int ahead>
bool earnsTradeBonus(const Board& board) {
    constexpr int behind = ahead ^ 1;
    const int baseline = behind == WHITE ? board.whiteMenBaseline : board.blackMenBaseline;
    return menOf(board.pieceLists, behind) < baseline && board.pieceMaterial[ahead] > PIECE_MATERIAL_FLOOR;
}

// The material lead and the trade bonus, white's less black's.
int balanceTerms(const Board& board) {
    const int whitePieces = board.pieceMaterial[WHITE];
    const int blackPieces = board.pieceMaterial[BLACK];
    int score = 0;
    // Material lead: more piece material than the opponent.
    if (whitePieces != blackPieces) score += whitePieces > blackPieces ? MATERIAL_LEAD : -MATERIAL_LEAD;
    const int whiteTotal = whitePieces + MATERIAL_VALUE[PAWN] * board.pieceLists.counts[WHITE][PAWN];
    const int blackTotal = blackPieces + MATERIAL_VALUE[PAWN] * board.pieceLists.counts[BLACK][PAWN];
    if (whiteTotal > blackTotal && earnsTradeBonus<WHITE>(board)) score += TRADE_BONUS;
    if (blackTotal > whiteTotal && earnsTradeBonus<BLACK>(board)) score -= TRADE_BONUS;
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
    // White's piece material alone picks the scheme, for both colours.
    const bool endgame = board.pieceMaterial[WHITE] <= ENDGAME_THRESHOLD;
    if (endgame && board.insufficientMaterial()) return 0;
    const Board::PawnCacheEntry& pawns = pawnStructure(board, endgame);
    const int score = balanceTerms(board) + pawns.score + pieceTerms<WHITE>(board, endgame, pawns) -
                      pieceTerms<BLACK>(board, endgame, pawns);
    // Turned by arithmetic rather than a branch: in a search the side to move
    // alternates from one call to the next, which no predictor follows.
    static_assert(WHITE == 0 && BLACK == 1);
    return score * (1 - 2 * board.side);
}

}  // namespace kestrova
