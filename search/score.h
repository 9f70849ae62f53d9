// Scores as the search gives them: centipawns from the side to move's view,
// and mates as MATE_SCORE less the plies to them.
#pragma once

namespace kestrova {

constexpr int MATE_SCORE = 10000;
// A root score beyond this is a mate: deeper iterations cannot improve it.
constexpr int MATE_FOUND = 9000;

constexpr bool isMateScore(int score) { return score > MATE_FOUND || score < -MATE_FOUND; }

}  // namespace kestrova
