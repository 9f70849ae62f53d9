#include "search/strength.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

#include "search/score.h"

namespace kestrova {

namespace {

// The levels the ratings between them are drawn from. Nodes carry most of
// the strength, and each doubling of them is worth about the same, so they
// grow geometrically from row to row; the depth cap keeps the weakest levels
// from seeing the deeper tactics even in a small tree. The weaker the level,
// the more root lines it weighs and the more readily it leaves the best one,
// but never for a move more than its worst loss below it: a player of 600
// still does not give a rook away every few moves.
struct LevelRow {
    int elo;
    LevelPlan plan;
};

constexpr LevelRow LEVELS[] = {
    {600, {1, 1024, 5, 220, 280, 35}},   {800, {2, 3000, 4, 150, 250, 37}}, {1000, {2, 6000, 4, 90, 170, 40}},
    {1200, {3, 10000, 3, 80, 150, 45}},  {1400, {4, 40000, 3, 45, 90, 47}}, {1600, {6, 215000, 3, 23, 48, 50}},
    {1800, {8, 1000000, 2, 10, 25, 50}},
};
// Between the rows' top and full strength the full search keeps its table and
// stops at a number of nodes that grows geometrically with the rating, from
// FEWEST_TABLE_NODES just above the rows to MOST_TABLE_NODES just below full
// strength. The most is what full strength counts on an average move at the
// control the levels were measured at (10 s and 0.1 s a move: 1.29 million
// over 277 moves of four games against Stockfish, counted at the last depth
// finished), so that the cap there binds only on the moves that full
// strength thinks longer about. The fewest is where the search with its
// table plays about as well as the full search without it, which is what
// 1800 plays, so that strength does not fall past the rows: held to 400000
// nodes it read 1800 against Stockfish 1900 (82-16-152 in 250 games), each
// doubling of the nodes from there worth about 115 Elo up to full strength,
// and 1800's 1865 is some 0.57 doublings above that. Held to the 898000 of
// 1900 it read no stronger, 1785 (75-20-155): at this control the cap
// matters less than that, doc/strength.md has the figures.
constexpr double FEWEST_TABLE_NODES = 600000;
constexpr double MOST_TABLE_NODES = 1290000;
// Nor longer than this, at the slowest controls: a player waiting minutes for
// a move found in a few milliseconds is no longer served by the likeness.
constexpr std::int64_t LONGEST_ANSWER_MS = 30000;

int between(int low, int high, double t) { return static_cast<int>(std::lround(low + (high - low) * t)); }

}  // namespace

LevelPlan planFor(int elo) {
    const int clamped = std::clamp(elo, LEVELS[0].elo, std::prev(std::end(LEVELS))->elo);
    const LevelRow* upper = LEVELS + 1;
    while (upper->elo < clamped) ++upper;
    const LevelRow& lower = upper[-1];
    const double t = static_cast<double>(clamped - lower.elo) / (upper->elo - lower.elo);
    const LevelPlan& a = lower.plan;
    const LevelPlan& b = upper->plan;
    LevelPlan plan;
    plan.depth = between(a.depth, b.depth, t);
    plan.nodes = std::llround(static_cast<double>(a.nodes) * std::pow(static_cast<double>(b.nodes) / a.nodes, t));
    plan.lines = between(a.lines, b.lines, t);
    plan.temperatureCp = between(a.temperatureCp, b.temperatureCp, t);
    plan.worstLossCp = between(a.worstLossCp, b.worstLossCp, t);
    plan.thinkPercent = between(a.thinkPercent, b.thinkPercent, t);
    return plan;
}

LevelBounds boundsFor(const StrengthLevel& strength) {
    if (strength.playsARow()) {
        const LevelPlan plan = planFor(strength.elo);
        return {plan.depth, plan.nodes};
    }
    if (!strength.weakens() || strength.elo <= StrengthLevel::TABLE_FREE_ELO) return {};
    const double t = static_cast<double>(strength.elo - StrengthLevel::TABLE_FREE_ELO) /
                     (StrengthLevel::FULL_ELO - StrengthLevel::TABLE_FREE_ELO);
    LevelBounds bounds;
    bounds.nodesAfterFirstDepth = std::llround(FEWEST_TABLE_NODES * std::pow(MOST_TABLE_NODES / FEWEST_TABLE_NODES, t));
    return bounds;
}

// A mate found is always played, and a move into a mate never chosen over
// one that is not: those are no plausible second choices.
int chooseLine(const int* scores, int count, const LevelPlan& plan, std::uint64_t random) {
    if (count <= 1 || isMateScore(scores[0])) return 0;
    double weights[8] = {};
    const int considered = std::min<int>(count, static_cast<int>(std::size(weights)));
    double total = 0;
    for (int k = 0; k < considered; ++k) {
        const int loss = scores[0] - scores[k];
        if (isMateScore(scores[k]) || loss > plan.worstLossCp) continue;
        weights[k] = std::exp(-static_cast<double>(loss) / std::max(plan.temperatureCp, 1));
        total += weights[k];
    }
    double draw = unitDraw(random) * total;
    for (int k = 0; k < considered; ++k) {
        draw -= weights[k];
        if (weights[k] > 0 && draw < 0) return k;
    }
    return 0;
}

Level::Level(const StrengthLevel& strength) : plan(planFor(strength.elo)), seed(seedOrRunSeed(strength.seed)) {}

int Level::linesToSearch(int asked) const { return std::max(asked, plan.lines); }

int Level::chooseLine(const int* scores, int count, std::uint64_t positionKey, std::int64_t nodes) const {
    if (count < 2) return 0;
    const auto nodeBits = static_cast<std::uint64_t>(nodes);
    return kestrova::chooseLine(scores, count, plan, mixBits(seed ^ mixBits(positionKey ^ mixBits(nodeBits))));
}

std::int64_t Level::answerAfterMs(std::int64_t budgetMs, std::int64_t nodes) const {
    const double share =
        plan.thinkPercent / 100.0 * (0.6 + 0.8 * unitDraw(mixBits(seed ^ static_cast<std::uint64_t>(nodes))));
    const auto wait = static_cast<std::int64_t>(static_cast<double>(budgetMs) * share);
    return std::min(wait, LONGEST_ANSWER_MS);
}

// One seed for the whole run, from the clock, for levels given none.
std::uint64_t seedOrRunSeed(std::uint64_t seed) {
    static const std::uint64_t runSeed =
        mixBits(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return seed != 0 ? seed : runSeed;
}

double unitDraw(std::uint64_t bits) { return static_cast<double>(bits >> 11) / static_cast<double>(1ULL << 53); }

// SplitMix64's finaliser.
std::uint64_t mixBits(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

}  // namespace kestrova
