"""What the session comparison blanks and what it must still see: the line
ends and the clock fields go, every other byte of a line counts."""

import contextlib
import io
import sys
import unittest

import compare_sessions


def printing(text):
    """A command line that writes the text and ends."""
    return [sys.executable, "-c", f"import sys; sys.stdout.buffer.write({text.encode()!r})"]


class Normalising(unittest.TestCase):
    def test_line_ends_and_clock_fields_only(self):
        cases = [
            ("info depth 5 score cp 22 nodes 55420 nps 7000000 time 8 pv g1f3\r\n",
             "info depth 5 score cp 22 nodes 55420 nps - time - pv g1f3"),
            ("info depth 1 score mate 1 nodes 18 nps 18000 time 1 pv a1a8\n",
             "info depth 1 score mate 1 nodes 18 nps - time - pv a1a8"),
            ("info string unknown command time 5\n", "info string unknown command time 5"),
            ("5 -14 137 414656 d5e6 e7e6\r\n", "5 -14 - 414656 d5e6 e7e6"),
            ("4 9999 0 1417 a1a8\n", "4 9999 - 1417 a1a8"),
            ("move a1a8\r\n", "move a1a8"),
            ("1-0 {Black mated}\n", "1-0 {Black mated}"),
            ("Version 0.6  Build 210809\r\n", "Version 0.6  Build 210809"),
        ]
        for output, expected in cases:
            with self.subTest(output=output):
                self.assertEqual(compare_sessions.normalised(output.encode()), [expected])


class Comparing(unittest.TestCase):
    def compare(self, reference_output, other_output):
        with contextlib.redirect_stdout(io.StringIO()) as report:
            agreed = compare_sessions.compare(
                "uci", ["uci"], "bestmove a1a8", printing(reference_output), printing(other_output))
        return agreed, report.getvalue()

    def test_outputs_agree_apart_from_line_ends_and_clocks(self):
        agreed, report = self.compare("info nodes 18 nps 9 time 2\nbestmove a1a8\n",
                                      "info nodes 18 nps 3 time 6\r\nbestmove a1a8\r\n")
        self.assertTrue(agreed, report)
        self.assertIn("uci: the same 2 lines", report)

    def test_a_different_node_count_or_move_is_a_difference(self):
        for other in ("info nodes 19 nps 9 time 2\nbestmove a1a8\n", "info nodes 18 nps 9 time 2\nbestmove a1a7\n"):
            with self.subTest(other=other):
                agreed, report = self.compare("info nodes 18 nps 9 time 2\nbestmove a1a8\n", other)
                self.assertFalse(agreed)
                self.assertIn("the outputs differ", report)

    def test_sessions_cut_short_alike_do_not_agree(self):
        agreed, report = self.compare("uciok\n", "uciok\n")
        self.assertFalse(agreed)
        self.assertIn("did not end with 'bestmove a1a8'", report)


if __name__ == "__main__":
    unittest.main()
