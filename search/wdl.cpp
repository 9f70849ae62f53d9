#include "search/wdl.h"

#include <algorithm>
#include <cmath>

#include "search/score.h"

namespace kestrova {

namespace {

constexpr int PAWNS_PER_PIECE[6] = {1, 3, 3, 5, 9, 0};

// The fitted model (tools/fit_wdl.py on 3,200 self-play games at 2 seconds
// plus 0.02 a move, tools/wdl_games.txt): a and b as cubics in the material
// over 58, highest power first. Bare kings count as a pawn, the least
// material of any position the games reached; promotions beyond a full board
// count as a full board.
constexpr int LEAST_MATERIAL = 1;
constexpr int FULL_MATERIAL = 78;
constexpr double MATERIAL_SCALE = 58.0;
constexpr double A_COEFFICIENTS[4] = {-526.799, 1515.449, -1363.642, 484.917};
constexpr double B_COEFFICIENTS[4] = {-53.288, 263.546, -197.943, 153.853};

constexpr double cubic(const double (&c)[4], double x) { return ((c[0] * x + c[1]) * x + c[2]) * x + c[3]; }

// Per mille of a win at that score: the loss is the same at minus the score.
int winPerMille(double score, double a, double b) {
    return static_cast<int>(std::lround(1000.0 / (1.0 + std::exp((a - score) / b))));
}

}  // namespace

int wdlMaterial(const Board& board) {
    int material = 0;
    for (int square = 0; square < 64; ++square)
        if (board.piece[square] != EMPTY) material += PAWNS_PER_PIECE[board.piece[square]];
    return material;
}

WinDrawLoss winDrawLoss(int score, int material) {
    if (score > MATE_FOUND) return {1000, 0, 0};
    if (score < -MATE_FOUND) return {0, 0, 1000};
    const double x = std::clamp(material, LEAST_MATERIAL, FULL_MATERIAL) / MATERIAL_SCALE;
    const double a = cubic(A_COEFFICIENTS, x);
    const double b = cubic(B_COEFFICIENTS, x);
    WinDrawLoss chances{winPerMille(score, a, b), 0, winPerMille(-score, a, b)};
    // Rounded apart, a win and a loss that take all but a sliver between
    // them may come to 1001: the likelier gives the odd one back (both are
    // likelier only at a score of 0, where neither exceeds a half).
    int& likelier = chances.win >= chances.loss ? chances.win : chances.loss;
    likelier -= std::max(0, chances.win + chances.loss - 1000);
    chances.draw = 1000 - chances.win - chances.loss;
    return chances;
}

}  // namespace kestrova
