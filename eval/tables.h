// The numbers of the static evaluation: the pawn and king square tables, the
// pawn, rook and king terms, the two material thresholds, and the shelter a
// file of pawns gives its king. Material and the knight and bishop tables,
// whose sums make and unmake keep, are in board/piece_values.h. Scores are
// hundredths of a pawn.
#pragma once

#include <array>

#include "board/piece_values.h"
#include "board/types.h"

namespace kestrova {

// Black's table is white's turned top to bottom, so that black's square s
// plays the part of white's s ^ 56. It is stored turned, so that a lookup
// never flips the index.
constexpr SquareTable mirrored(const SquareTable& white) {
    SquareTable black{};
    for (int sq = 0; sq < 64; ++sq) black[sq] = white[sq ^ 56];
    return black;
}

// clang-format off

// White pawns in the middle game: advance, above all in the centre.
inline constexpr SquareTable PAWN_PST_WHITE = {
      0,   0,   0,   0,   0,   0,   0,   0,
      4,   6,   7,  22,  22,   7,   6,   4,
      3,   4,   5,  19,  19,   5,   4,   3,
      2,   3,   4,  17,  17,   4,   3,   2,
      1,   2,   3,  15,  15,   3,   2,   1,
      0,   1,   2,  10,  10,   2,   1,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
};

// White pawns in the endgame: every file alike, each rank nearer promotion
// worth twice the one before.
inline constexpr SquareTable PAWN_PST_WHITE_ENDGAME = {
      0,   0,   0,   0,   0,   0,   0,   0,
     16,  16,  16,  16,  16,  16,  16,  16,
      8,   8,   8,   8,   8,   8,   8,   8,
      4,   4,   4,   4,   4,   4,   4,   4,
      2,   2,   2,   2,   2,   2,   2,   2,
      1,   1,   1,   1,   1,   1,   1,   1,
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
};

// The white king in the middle game: at home, best on the castled squares.
inline constexpr SquareTable KING_PST_WHITE = {
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -20, -20, -20, -20, -20, -20, -20, -20,
      0,  20,  40, -20,   0, -20,  40,  20,
};

// Both kings in the endgame: toward the centre.
inline constexpr SquareTable KING_PST_ENDGAME = {
     -5,  -3,  -1,   0,   0,  -1,  -3,  -5,
     -3,   5,   5,   5,   5,   5,   5,  -3,
     -1,   5,  10,  10,  10,  10,   5,  -1,
      0,   5,  10,  15,  15,  10,   5,   0,
      0,   5,  10,  15,  15,  10,   5,   0,
     -1,   5,  10,  10,  10,  10,   5,  -1,
     -3,   5,   5,   5,   5,   5,   5,  -3,
     -5,  -3,  -1,   0,   0,  -1,  -3,  -5,
};

// clang-format on

inline constexpr SquareTable PAWN_PST_BLACK = mirrored(PAWN_PST_WHITE);
inline constexpr SquareTable PAWN_PST_BLACK_ENDGAME = mirrored(PAWN_PST_WHITE_ENDGAME);
inline constexpr SquareTable KING_PST_BLACK = mirrored(KING_PST_WHITE);

// Pawn structure.
inline constexpr int DOUBLED_PAWN = -10;        // another own pawn behind it on the file
inline constexpr int ISOLATED_PAWN = -20;       // no own pawn on a neighbouring file
inline constexpr int ISOLATED_PAWN_OPEN = -30;  // ... and no opponent pawn on its file
inline constexpr int BACKWARD_PAWN = -15;       // cannot be supported, its stop square guarded
inline constexpr int BACKWARD_PAWN_OPEN = -25;  // ... and no opponent pawn on its file
// King safety in the middle game.
inline constexpr int UNCASTLED_PENALTY = -35;  // not castled, both rights still held
inline constexpr int TRAPPED_ROOK = -20;       // the only rook shut in the corner by its king
// Rooks in the middle game.
inline constexpr int ROOK_HALF_OPEN_FILE = 10;  // no own pawn on the file, an opponent pawn
inline constexpr int ROOK_OPEN_FILE = 25;       // no pawn at all on the file
inline constexpr int ROOK_ON_SEVENTH = 30;      // on the opponent's second rank
inline constexpr int ROOKS_CONNECTED = 15;      // the first two rooks see each other
// A passed pawn earns this for every rank it has gained since its second.
inline constexpr int PASSED_PAWN_STEP = 30;
inline constexpr int BISHOP_PAIR = 20;    // exactly two bishops
inline constexpr int MATERIAL_LEAD = 50;  // more piece material than the opponent
inline constexpr int TRADE_BONUS = 30;    // ahead, and men have come off since the baseline
inline constexpr int CASTLED_BONUS = 50;  // middle game, castled

// White's piece material at or below this selects the endgame scheme for both
// colours; white's castling term needs black's piece material above it.
inline constexpr int ENDGAME_THRESHOLD = 1200;
// The trade bonus needs the side ahead to keep piece material above this.
inline constexpr int PIECE_MATERIAL_FLOOR = 600;

// The shelter one file gives a king. Each side's least advanced pawn on the
// file is given as its depth: rows counted from the king's own back rank.
// Own pawn: unmoved (depth 1) is perfect, one step (depth 2) costs a little,
// none at all (depth 7, the value an empty file reads) costs most. Opponent
// pawn: none (depth 0, the value an empty file reads) leaves the file open
// for attack; one that has come near (depth 2 or 3: the king side's third or
// fourth rank) storms it.
inline constexpr int OWN_PAWN_SHELTER[8] = {-20, 0, -10, -20, -20, -20, -20, -25};
inline constexpr int OPPONENT_PAWN_SHELTER[8] = {-15, 0, -10, -5, 0, 0, 0, 0};

constexpr int fileShelter(int ownPawnDepth, int opponentPawnDepth) {
    return OWN_PAWN_SHELTER[ownPawnDepth] + OPPONENT_PAWN_SHELTER[opponentPawnDepth];
}

}  // namespace kestrova
