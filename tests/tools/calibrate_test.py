"""The calibration's reading of cutechess-cli's score lines, its choice of a
reference for each level, and the chain of ratings below Stockfish's floor."""

import unittest

import calibrate

LEVELS = [600, 800, 1000, 1200, 1400, 1800]


class References(unittest.TestCase):
    def test_stockfish_from_its_floor_and_the_next_level_below_it(self):
        self.assertEqual(calibrate.opponent_of(1400, LEVELS), ("stockfish", 1400))
        self.assertEqual(calibrate.opponent_of(1800, LEVELS), ("stockfish", 1800))
        self.assertEqual(calibrate.opponent_of(1200, LEVELS), ("stockfish", 1350))
        self.assertEqual(calibrate.opponent_of(1000, LEVELS), ("kestrova", 1200))
        self.assertEqual(calibrate.opponent_of(600, LEVELS), ("kestrova", 800))
        self.assertEqual(calibrate.opponent_of(1000, [1000]), ("stockfish", 1350))


class KestrovaOptions(unittest.TestCase):
    def test_limiting_on_below_full_strength_and_off_at_it(self):
        for level in (600, 1800, 1900, 1989):
            args = calibrate.kestrova_args("kestrova", level, "K")
            self.assertIn("option.UCI_LimitStrength=true", args, level)
            self.assertIn(f"option.UCI_Elo={level}", args, level)
        self.assertFalse([arg for arg in calibrate.kestrova_args("kestrova", 1990, "K") if "UCI_" in arg])


class ScoreLines(unittest.TestCase):
    def test_the_last_score_line_counts(self):
        output = ("Started game 1 of 2 (K600 vs K800)\n"
                  "Score of K600 vs K800: 0 - 1 - 0  [0.000] 1\n"
                  "Score of K600 vs K800: 1 - 0 - 1  [0.750] 2\n")
        self.assertEqual(calibrate.parse_score(output), (1, 0, 1))
        self.assertIsNone(calibrate.parse_score("Warning: engine crashed\n"))

    def test_games_lost_otherwise_than_on_the_board(self):
        output = ("Finished game 1 (K600 vs SF1400): 0-1 {White loses on time}\n"
                  "Finished game 2 (SF1400 vs K600): 1-0 {White mates}\n"
                  "Finished game 3 (K600 vs SF1400): 1-0 {Black makes an illegal move: e1e2}\n")
        self.assertEqual(calibrate.forfeits(output), 2)


class Chain(unittest.TestCase):
    def test_ratings_add_down_the_chain_and_errors_in_quadrature(self):
        # 1200 scores 50% against Stockfish 1350; 1000 scores 50% against
        # 1200; 800 scores 25% against 1000, about -191.
        results = {1200: (10, 0, 10), 1000: (10, 0, 10), 800: (5, 0, 15)}
        ratings = calibrate.chained_ratings([800, 1000, 1200], results)
        self.assertAlmostEqual(ratings[1200][0], 1350, delta=0.01)
        self.assertAlmostEqual(ratings[1000][0], 1350, delta=0.01)
        self.assertAlmostEqual(ratings[800][0], 1350 - 190.85, delta=0.1)
        self.assertGreater(ratings[1000][1], ratings[1200][1])
        self.assertGreater(ratings[800][1], ratings[1000][1])

    def test_a_level_without_games_breaks_the_chain_below_it(self):
        ratings = calibrate.chained_ratings([600, 800, 1400], {1400: (1, 0, 1), 600: (1, 0, 1)})
        self.assertEqual(sorted(ratings), [1400])


if __name__ == "__main__":
    unittest.main()
