"""The match report's Elo arithmetic on W-D-L triples whose figures are known
by hand: 55% is +34.9 Elo, and the LOS of W wins against L losses is the
normal distribution at (W - L) / sqrt(W + L)."""

import math
import unittest

import elo

# wins, draws, losses, Elo difference, 95% margin, LOS
KNOWN_TRIPLES = (
    (55, 0, 45, 34.86, 69.37, 0.8413),
    (10, 10, 10, 0.0, 104.56, 0.5),
    (20, 40, 10, 49.98, 53.53, 0.9661),
    (60, 20, 20, 147.19, 66.01, 1.0),
    (0, 4, 0, 0.0, 0.0, 0.5),
)


class KnownTriples(unittest.TestCase):
    def test_elo_margin_and_los(self):
        for wins, draws, losses, expected_elo, expected_margin, expected_los in KNOWN_TRIPLES:
            with self.subTest(wins=wins, draws=draws, losses=losses):
                result = elo.estimate(wins, draws, losses)
                self.assertAlmostEqual(result.elo, expected_elo, delta=0.01)
                self.assertAlmostEqual(result.margin, expected_margin, delta=0.01)
                self.assertAlmostEqual(result.los, expected_los, delta=0.0001)

    def test_swapping_wins_and_losses_mirrors_the_estimate(self):
        for wins, draws, losses, *_ in KNOWN_TRIPLES:
            with self.subTest(wins=wins, draws=draws, losses=losses):
                ahead, behind = elo.estimate(wins, draws, losses), elo.estimate(losses, draws, wins)
                self.assertAlmostEqual(ahead.elo, -behind.elo, places=9)
                self.assertAlmostEqual(ahead.margin, behind.margin, places=9)
                self.assertAlmostEqual(ahead.los, 1 - behind.los, places=9)


class Extremes(unittest.TestCase):
    def test_no_games_gives_no_estimate(self):
        self.assertIsNone(elo.estimate(0, 0, 0))
        self.assertEqual(elo.describe(0, 0, 0), "Elo difference: no games")

    def test_a_clean_sweep_is_unbounded_but_its_los_is_not(self):
        result = elo.estimate(5, 0, 0)
        self.assertEqual(result.elo, math.inf)
        self.assertEqual(result.margin, math.inf)
        self.assertAlmostEqual(result.los, 0.98733, places=5)
        self.assertEqual(elo.estimate(0, 0, 5).elo, -math.inf)

    def test_an_interval_reaching_a_certain_score_has_an_infinite_margin(self):
        self.assertEqual(elo.estimate(1, 0, 1).margin, math.inf)


class ReportLine(unittest.TestCase):
    def test_line_for_the_report(self):
        self.assertEqual(
            elo.describe(55, 0, 45), "Elo difference +34.9 +/- 69.4 (95%), likelihood of superiority 84.1%"
        )
        self.assertEqual(
            elo.describe(0, 0, 2), "Elo difference -inf +/- inf (95%), likelihood of superiority 7.9%"
        )


if __name__ == "__main__":
    unittest.main()
