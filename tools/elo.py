"""The strength difference that a match's wins, draws and losses show.

The Elo difference comes from the score (a draw counts half) through the
logistic curve that the rating scale is built on. Its 95% error margin comes
from the spread of the single games' scores around that mean, carried through
the same curve. The likelihood of superiority (LOS) is the chance that the
engine is the stronger one; draws say nothing about that and leave it alone.
"""

import math
from dataclasses import dataclass
from statistics import NormalDist

CONFIDENCE = 0.95
# The normal quantile for a two-sided interval of CONFIDENCE: about 1.96.
Z_SCORE = NormalDist().inv_cdf(0.5 + CONFIDENCE / 2)


@dataclass(frozen=True)
class EloEstimate:
    """Elo and margin are infinite when the score or an end of its interval
    reaches 0 or 1, where the logistic curve has no finite inverse."""

    elo: float
    margin: float
    los: float


def elo_from_score(score):
    """The rating difference at which the expected score is `score`."""
    if score <= 0:
        return -math.inf
    if score >= 1:
        return math.inf
    return 400 * math.log10(score / (1 - score))


def estimate(wins, draws, losses):
    """Elo difference, its 95% margin and the LOS; None before any game."""
    games = wins + draws + losses
    if games == 0:
        return None
    score = (wins + draws / 2) / games
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score**2) / games
    spread = Z_SCORE * math.sqrt(variance / games)
    low, high = elo_from_score(score - spread), elo_from_score(score + spread)
    elo = elo_from_score(score)
    margin = (high - low) / 2 if math.isfinite(elo) else math.inf
    decisive = wins + losses
    los = 0.5 if decisive == 0 else 0.5 * (1 + math.erf((wins - losses) / math.sqrt(2 * decisive)))
    return EloEstimate(elo, margin, los)


def describe(wins, draws, losses):
    """One line for the match report."""
    result = estimate(wins, draws, losses)
    if result is None:
        return "Elo difference: no games"
    elo = f"{result.elo:+.1f}" if math.isfinite(result.elo) else f"{result.elo:+}"
    margin = f"{result.margin:.1f}" if math.isfinite(result.margin) else "inf"
    return (
        f"Elo difference {elo} +/- {margin} ({CONFIDENCE:.0%}),"
        f" likelihood of superiority {100 * result.los:.1f}%"
    )
