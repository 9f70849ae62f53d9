// The one game state: placement, side to move, rights and clocks, the move
// stack shared by all plies of a search, the history of moves played, and the
// few values the evaluation keeps between calls.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/castling.h"
#include "board/piece_list.h"
#include "board/types.h"

namespace kestrova {

// The search's history-heuristic table, indexed [from][to]. The Search owns
// it; the board only reads it to score quiet moves at generation.
using HistoryTable = int[64][64];

// The most pseudo-legal moves a position can have with material reachable by
// promotion: nine queens, two rooks, two bishops, two knights, the king's
// eight steps, two castlings and two en-passant captures.
constexpr int MAX_POSITION_MOVES = 9 * 27 + 2 * 14 + 2 * 13 + 2 * 8 + 8 + 2 + 2;
// Every ply of the deepest line can hold a full list.
constexpr int MOVE_STACK_SIZE = MAX_PLY * MAX_POSITION_MOVES;
// Game moves a controller may play since the position was set up; the
// history holds them plus the deepest search line. No game played under the
// fifty-move rule gets there: every pawn step and every capture (sixteen pawns
// of six steps, thirty men to take) may each be followed by a hundred
// half-moves without either, and the first one preceded by as many.
constexpr int MOST_IRREVERSIBLE_MOVES = 16 * 6 + 30;
constexpr int MAX_GAME_PLIES = MOST_IRREVERSIBLE_MOVES + (MOST_IRREVERSIBLE_MOVES + 1) * 100;
constexpr int HISTORY_SIZE = MAX_GAME_PLIES + MAX_PLY;
// A search node with this many history entries is a leaf, so that its
// makeMove always has a free entry.
constexpr int HISTORY_LEAF = HISTORY_SIZE - 1;

class Board {
public:
    explicit Board(HistoryTable& historyScores);

    // Takes over another board's game at its root (ply 0): the position, the
    // rights and clocks, the game's history, the root's move list and the
    // evaluation's baselines, keeping this board's own history table and
    // pawn cache. A search thread of its own starts so from the root the
    // main search has; nothing is allocated.
    void copyGameFrom(const Board& other);

    // Position setup.
    void newGame();
    // Reads a Forsyth-Edwards text. Returns false when "Bad FEN!" is due: an
    // overlong rank (the position read stands), or a position the engine cannot
    // play (the initial position is restored).
    bool setBoard(std::string_view text);
    // After setBoard, the castling field of a Chess960 position read again:
    // KQkq for the outermost rook on that side of the king, or the file
    // letters of the castling rooks (A-H for white, a-h for black). Returns
    // why the rights cannot hold, leaving the board to be set up again;
    // empty once they are taken.
    std::string setChess960Castling(std::string_view field);
    void updateMenBaseline();
    // After the placement was edited by hand: rebuilds the piece lists and
    // everything kept up to date from them (the pawn key, the material and
    // square-value sums).
    void placementChanged();

    // Attacks.
    bool isAttacked(int byColour, int target) const;
    bool inCheck(int colour) const { return isAttacked(colour ^ 1, pieceLists.kingSquare(colour)); }
    // inCheck(side), worked out once per position of a ply and remembered
    // until the position at that ply changes (a move, a setup, a hand edit
    // followed by placementChanged).
    bool sideToMoveInCheck() {
        signed char& known = checkAtPly[ply];
        if (known == UNKNOWN) known = hply >= 2 ? checkedByLastMove() : inCheck(side);
        assert(known == inCheck(side));
        return known;
    }

    // Sets the side to move by hand, which also empties the history.
    void setSideToMove(int colour);

    // Moves.
    void generateMoves();
    void generateCaptures();
    bool makeMove(const Move& move);
    void unmakeMove();
    // Whether makeMove would accept the move, mostly without playing it. The
    // position is left as it was, up to the order within a piece list that a
    // capture played and taken back may change.
    bool isLegal(const Move& move);
    // Plays the move and takes it back: true when makeMove accepted it. Unlike
    // isLegal it always leaves a captured man (and a promoting pawn) at the
    // end of its piece list, as a search that tried the move would; list
    // order is generation order, so the searches after a try count their
    // nodes on that order.
    bool tryMove(const Move& move);

    // A move played or taken back in the game rather than tried in a search.
    // The position it leaves is the new root, so ply returns to 0: the search
    // starts there and the ply-0 list is where move texts are looked up.
    bool playGameMove(const Move& move);
    void takeBackGameMove();

    // The moves of the current ply: moveStack[firstMoveOfPly() .. endOfPly()).
    int firstMoveOfPly() const { return firstMove[ply]; }
    int endOfPly() const { return firstMove[ply + 1]; }

    // Earlier positions within the reach of the fifty-move clock with the same
    // squares occupied as now, counted up to `enough`: the search's quick test.
    // Only squares are followed, not which piece stands where nor who moves.
    int repetitions(int enough) const;
    // The quick test once, for the search: the history index of the latest
    // earlier position with the same squares occupied (the position before
    // that entry's move), or -1 when there is none.
    int latestRepetition() const;
    // Earlier positions of the game within the reach of the fifty-move clock
    // that are the same position as now for a draw claim: the same men on the
    // same squares, the same side to move, the same castling rights and the
    // same en-passant capture. Outside a search only; it takes the game's moves
    // back and plays them again, so the board ends as it was.
    int sameEarlierPositions();

    // Whether no further game move fits the history.
    bool historyFull() const { return hply >= MAX_GAME_PLIES; }

    // Neither side can mate with what is left.
    bool insufficientMaterial() const;

    // The castling rights among `rights` whose king and rook stand on their
    // home squares: the castling code moves that rook without looking.
    int rightsWithPiecesAtHome(int rights) const;
    // Whether ep names the square just behind a pawn of the side not to move
    // that can have arrived by a double step (both squares it crossed empty):
    // the generator captures that pawn without looking.
    bool enPassantPossible() const;
    // Whether a pawn of the side to move stands beside the pawn that just
    // made a double step, ready to take it: only then does the en-passant
    // square make the position another one. A pinned pawn counts, so this
    // may call two positions different that are the same.
    bool enPassantCapturable() const;

    // The position key worked out from the men, the side to move, the rights
    // and the en-passant capture, as make and unmake keep it.
    std::uint64_t keyFromScratch() const;

    // Recomputes what the board caches, checks the rights, the en-passant
    // square and the counters for plausibility, and names the first check
    // that fails ("piece lists", "castling rights", ...); empty when all hold.
    std::string_view brokenInvariant() const;
    bool isConsistent() const { return brokenInvariant().empty(); }

    int color[64];      // WHITE, BLACK or EMPTY per square, a8 = 0 .. h1 = 63
    int piece[64];      // PAWN .. KING or EMPTY per square
    int side = WHITE;   // to move
    int xside = BLACK;  // always side ^ 1
    PieceList pieceLists;
    // Castling rights still held, a set of the WHITE_KING_SIDE ..
    // BLACK_QUEEN_SIDE bits; a right held always has its king and rook at home.
    int castle = ALL_CASTLING;
    // Where each right's king and rook start and end: standard chess's squares
    // unless a Chess960 position was set up. Fixed for a game.
    CastlingRules castling;
    // The square a pawn passed over in a double step on the last move, which
    // the side to move may capture on; -1 when the last move was none.
    int ep = -1;
    // Half-moves since the last capture or pawn move; 100 or more is a draw.
    // Unbounded above: play may go on past the draw.
    int fifty = 0;
    // Depth of the current search line below the root: 0 at the root, where
    // game moves are played, at most LEAF_PLY. Indexes firstMove and the
    // per-ply caches.
    int ply = 0;
    // Moves in `history`, game and search line together: the next free entry.
    // Never less than ply, at most HISTORY_SIZE.
    int hply = 0;
    // The pawn placement's key (board/pawn_key.h), kept by make and unmake.
    std::uint64_t pawnKey = 0;
    // The whole position's key (board/zobrist.h), kept by make and unmake
    // and set from scratch wherever a position is set up.
    std::uint64_t key = 0;
    // The occupied squares, bit n for square n, in all and per colour, kept
    // by make and unmake: the capture generation finds a slider's target on a
    // ray in one step, and whether a man in reach is one to take.
    std::uint64_t occupied = 0;
    std::uint64_t occupiedBy[2] = {};
    // Per colour, kept by make and unmake (board/piece_values.h): the material
    // of the knights, bishops, rooks and queens, and the sum of their values
    // on their squares.
    int pieceMaterial[2] = {};
    int pieceSquareSum[2] = {};

    Move moveStack[MOVE_STACK_SIZE];
    HistoryEntry history[HISTORY_SIZE];
    int firstMove[MAX_PLY] = {};

    HistoryTable& historyScores;

    // Men (pawns and pieces, not the king) of each side when the engine last
    // started thinking; the evaluation rewards trading down from there.
    int whiteMenBaseline = 0;
    int blackMenBaseline = 0;

    // Bishop and queen moves of the side that was to move at the last generation.
    int mobility[2] = {};

    // The pawn terms of the evaluation, and the part of the king and rook
    // terms that the pawns decide, depend on the pawns alone, and most
    // evaluations meet a pawn placement met before: per placement and
    // scheme, what those terms came to. Indexed by colour where they differ.
    struct PawnCacheEntry {
        std::uint64_t key = 0;
        std::int16_t score = 0;  // white's pawn terms less black's
        // Per colour the shelter of a king on the a- to c-file of its back
        // rank, 0 (a king anywhere else), and on the f- to h-file.
        signed char kingShelter[2][3] = {};
        signed char rookFileBonus[2][8] = {};  // for a rook on each file
    };
    // The entries, a power of two of them used in pairs; sized when the
    // board is built, never while a search runs. A cache of any size gives
    // the same evaluations.
    class PawnCache {
    public:
        // Two megabytes: a search of a middle game meets tens of thousands
        // of pawn placements, and a smaller table loses many of them.
        static constexpr std::size_t DEFAULT_ENTRIES = 65536;

        PawnCache() { resize(DEFAULT_ENTRIES); }
        // The largest power of two of entries, at least two, up to `most`.
        // May throw std::bad_alloc, leaving the cache as it was.
        void resize(std::size_t most);
        void clear();
        std::size_t size() const { return entries.size(); }
        // The pair of entries a key belongs to.
        PawnCacheEntry* pairOf(std::uint64_t placement) { return &entries[placement & pairMask]; }

        std::vector<PawnCacheEntry>::iterator begin() { return entries.begin(); }
        std::vector<PawnCacheEntry>::iterator end() { return entries.end(); }

    private:
        std::vector<PawnCacheEntry> entries;
        std::uint64_t pairMask = 0;
    };
    PawnCache pawnCache;

    // A side counts as castled once it castles, or when it has no rights left
    // in a position set up from text.
    bool whiteCastled = false;
    bool blackCastled = false;

private:
    static constexpr signed char UNKNOWN = -1;
    // Per ply: whether the side to move is in check, or UNKNOWN.
    signed char checkAtPly[MAX_PLY + 1] = {};
    // Per ply: the men giving check to the side to move, worked out when a
    // move out of check is judged; no position has every square attacking.
    static constexpr std::uint64_t UNKNOWN_CHECKERS = ~std::uint64_t{0};
    std::uint64_t checkersAtPly[MAX_PLY + 1] = {};

    int countRepetitions(int enough, int& latest) const;
    bool slideReaches(int from, int target) const;
    bool leavesPin(int king, int from, int to) const;
    bool sliderOnRay(int king, int ray, std::uint64_t ignored) const;
    template <typename Found>
    bool findAttacker(int byColour, int target, Found found) const;
    std::uint64_t checkingMen() const;
    // checkingMen(), remembered per ply as sideToMoveInCheck remembers.
    std::uint64_t checkers();
    bool answersCheck(int king, int to);
    // Whether a pawn of `colour` stands beside `square` on its rank, ready
    // to take a pawn that just made a double step to it.
    bool pawnBeside(int colour, int square) const {
        const auto pawnOn = [&](int sq) { return color[sq] == colour && piece[sq] == PAWN; };
        return (fileOf(square) != 0 && pawnOn(square - 1)) || (fileOf(square) != 7 && pawnOn(square + 1));
    }
    bool checkedByLastMove() const;
    enum class Verdict { ILLEGAL, LEGAL, PLAY_TO_SEE };
    Verdict judge(const Move& move);
    Verdict judgeCastling(const Move& move);
    void play(const Move& move);
    bool keptWithKingSafe();
    void keepListOrderOfRefusedMove(const Move& move);
    void placeKingAndRook(int colour, int kingFrom, int rookFrom, int kingTo, int rookTo);
    void castleKingAndRook(const Move& move, std::uint64_t newKey);
    std::uint64_t promote(const Move& move);
    void unpromote(const Move& move);
    void uncastleKingAndRook(const Move& move);
    void setCastledFromRights();
    void forgetCheck() {
        checkAtPly[ply] = UNKNOWN;
        checkersAtPly[ply] = UNKNOWN_CHECKERS;
    }
};

}  // namespace kestrova
