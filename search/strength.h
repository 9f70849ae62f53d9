// Playing strength below the engine's full strength: a level named by an Elo
// rating, and what it takes away. A weaker player sees fewer moves ahead and
// fewer positions, misses the deeper tactics and sometimes prefers a
// plausible second-best move; a level takes the same away, and its choices
// are drawn from a seed so that a test or a game can be replayed.
#pragma once

#include <cstdint>
#include <limits>

namespace kestrova {

struct StrengthLevel {
    // The weakest level. The levels below TABLE_FREE_ELO draw their plans
    // from rows measured without the transposition table; TABLE_FREE_ELO
    // itself is the full search without the table, which is what that
    // rating was measured to be worth. From there on the full search keeps
    // its table and counts fewer nodes than it would, ever more of them up
    // to FULL_ELO, full strength as measured: a rating at or above it takes
    // nothing away.
    static constexpr int LEAST_ELO = 600;
    static constexpr int TABLE_FREE_ELO = 1800;
    static constexpr int FULL_ELO = 1990;

    bool limited = false;
    int elo = FULL_ELO;
    // The choices among candidate moves are drawn from this seed; 0 draws
    // one for the run (seedOrRunSeed).
    std::uint64_t seed = 0;

    bool weakens() const { return limited && elo < FULL_ELO; }
    // A level that draws its plan from the rows: its depth, nodes, lines
    // and a person's time.
    bool playsARow() const { return limited && elo < TABLE_FREE_ELO; }
    // The levels were measured without the table, and stay so.
    bool searchesWithoutTable() const { return limited && elo <= TABLE_FREE_ELO; }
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
    int depth = std::numeric_limits<int>::max();
    std::int64_t nodesAfterFirstDepth = std::numeric_limits<std::int64_t>::max();
};

// The bounds of a search at this strength: a row's depth and nodes, the
// nodes of a rating between TABLE_FREE_ELO and FULL_ELO, and none at full
// strength or at TABLE_FREE_ELO.
LevelBounds boundsFor(const StrengthLevel& strength);

// A level as the search meets it, at two points: how many root lines it
// searches and which of the lines it plays (how far is boundsFor's). And, once the search
// has returned, how long it takes to answer.
class Level {
public:
    explicit Level(const StrengthLevel& strength);

    // The lines to search when `asked` are to be shown: the level weighs
    // at least its own number of them.
    int linesToSearch(int asked) const;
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
