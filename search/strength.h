// Playing strength below the engine's full strength: a level named by an Elo
// rating, and what it takes away. A weaker player sees fewer moves ahead and
// fewer positions, misses the deeper tactics and sometimes prefers a
// plausible second-best move; a level takes the same away, and its choices
// are drawn from a seed so that a test or a game can be replayed.
#pragma once

#include <cstdint>

namespace kestrova {

struct StrengthLevel {
    // The weakest level, and the rating from which the engine plays at full
    // strength: a level at or above it takes nothing away.
    static constexpr int LEAST_ELO = 600;
    static constexpr int FULL_ELO = 1800;

    bool limited = false;
    int elo = FULL_ELO;
    // The choices among candidate moves are drawn from this seed; 0 draws
    // one for the run (seedOrRunSeed).
    std::uint64_t seed = 0;

    bool weakens() const { return limited && elo < FULL_ELO; }
};

// What a level allows a search: its deepest iteration and its nodes, the
// root lines it weighs against each other, how far below the best a move it
// may prefer may score, and how readily it prefers one.
struct LevelPlan {
    int depth = 0;
    std::int64_t nodes = 0;
    int lines = 1;
    int temperatureCp = 1;  // a move this much worse is e (2.718...) times less likely
    int worstLossCp = 0;    // never a move that loses more than this
    int thinkPercent = 0;   // the share of the move's budget it takes to answer
};

LevelPlan planFor(int elo);

// How far a level may search: its deepest iteration, and the nodes it may
// count once its first depth is whole, so that it always has lines to choose
// among.
struct LevelBounds {
    int depth = 0;
    std::int64_t nodesAfterFirstDepth = 0;
};

// A level as the search meets it, at three points: how many root lines it
// searches, how far, and which of the lines it plays. And, once the search
// has returned, how long it takes to answer.
class Level {
public:
    explicit Level(const StrengthLevel& strength);

    // The lines to search when `asked` are to be shown: the level weighs
    // at least its own number of them.
    int linesToSearch(int asked) const;
    LevelBounds bounds() const { return {plan.depth, plan.nodes}; }
    // The line to play among `count` root lines scored best first. The draw
    // depends on the seed, the position and the search alone, so that the
    // same seed plays the same moves again.
    int chooseLine(const int* scores, int count, std::uint64_t positionKey, std::int64_t nodes) const;
    // How long after the search began a person at this level answers, given
    // the move's budget (at least 1 ms): a share of it that varies from move
    // to move, never beyond a limit a person waiting would still accept.
    std::int64_t answerAfterMs(std::int64_t budgetMs, std::int64_t nodes) const;

private:
    LevelPlan plan;
    std::uint64_t seed;
};

// The line to play among `count` root lines scored best first: each one
// within the plan's worst loss of the best is drawn with a weight that falls
// with its loss; `random` is a uniform 64-bit draw.
int chooseLine(const int* scores, int count, const LevelPlan& plan, std::uint64_t random);

// The seed itself, or for 0 one drawn from the clock once per run.
std::uint64_t seedOrRunSeed(std::uint64_t seed);

// A well-mixed 64-bit number made from `x`: the draws of a level.
std::uint64_t mixBits(std::uint64_t x);

// A uniform draw in [0, 1) from the top 53 bits of a 64-bit draw.
double unitDraw(std::uint64_t bits);

}  // namespace kestrova
