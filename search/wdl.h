// The chances of a win, a draw and a loss that go with a score the search
// reports, for GUIs that draw them as a bar. They come from the engine's own
// self-play games (tools/fit_wdl.py): the chance of a win at score s is
// 1 / (1 + exp((a - s) / b)), of a loss the same at -s, and a draw takes the
// rest, with a and b cubics in the material on the board. The less material
// is left, the larger an edge must be to win.
#pragma once

#include "board/board.h"

namespace kestrova {

// Per mille, from the side to move's view; the three sum to 1000.
struct WinDrawLoss {
    int win = 0;
    int draw = 0;
    int loss = 0;

    bool operator==(const WinDrawLoss&) const = default;
};

// The material on the board in pawns, both sides together: a pawn 1, a
// knight or a bishop 3, a rook 5, a queen 9 (78 at the start).
int wdlMaterial(const Board& board);

// For a score in centipawns or a mate (search/score.h) with that much
// material on the board. A mate is a certain win or loss; a score and its
// negation give mirrored chances.
WinDrawLoss winDrawLoss(int score, int material);

}  // namespace kestrova
