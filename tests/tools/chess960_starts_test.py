"""The Chess960 start positions: all 960 different, each with the bishops on
squares of both colours and the king between the rooks, numbered as the
standard numbering has them (518 is the standard start, 0 BBQNNRKR)."""

import unittest

import chess960_starts


class StartPositions(unittest.TestCase):
    def test_every_start_follows_the_rules_and_appears_once(self):
        ranks = [chess960_starts.back_rank(n) for n in range(960)]
        self.assertEqual(len(set(ranks)), 960)
        for rank in ranks:
            with self.subTest(rank=rank):
                self.assertEqual(sorted(rank), sorted("RNBQKBNR"))
                self.assertNotEqual(rank.index("B") % 2, rank.rindex("B") % 2)
                self.assertLess(rank.index("R"), rank.index("K"))
                self.assertLess(rank.index("K"), rank.rindex("R"))

    def test_known_numbers(self):
        self.assertEqual(chess960_starts.back_rank(0), "BBQNNRKR")
        self.assertEqual(chess960_starts.back_rank(518), "RNBQKBNR")
        self.assertEqual(chess960_starts.back_rank(959), "RKRNNQBB")
        self.assertEqual(chess960_starts.start_position(518),
                         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -")


if __name__ == "__main__":
    unittest.main()
