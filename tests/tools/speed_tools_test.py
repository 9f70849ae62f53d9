"""What the speed tool reads from the engines and the benchmarks, and how it
sets a position up for an engine without "setboard"."""

import unittest
from types import SimpleNamespace
from unittest import mock

import baseline_speed
import compare_speed
import xboard_session


class BenchmarkOutputs(unittest.TestCase):
    def test_bench_summary_of_the_bench_program(self):
        output = "     1234567  rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
        output += "depth 5  nodes 4812306  time 1.304 s  5497331 nodes/s\n"
        run = baseline_speed.parse_bench(output)
        self.assertEqual(run.count, 4812306)
        self.assertAlmostEqual(run.rate, 4812306 / 1.304)

    def test_bench_summary_of_the_engine_bench_command(self):
        run = baseline_speed.parse_bench("Searching 30 positions\n4812306 nodes 9876543 nps\n")
        self.assertEqual((run.count, run.rate), (4812306, 9876543))

    def test_perft_summary(self):
        run = baseline_speed.parse_perft("leaves 119060324  time 3.213 s  37055193 leaves/s\n")
        self.assertEqual(run.count, 119060324)
        self.assertAlmostEqual(run.rate, 119060324 / 3.213)

    def test_output_without_a_summary_gives_nothing(self):
        self.assertIsNone(baseline_speed.parse_bench("usage: kestrova-bench [DEPTH]\n"))
        self.assertIsNone(baseline_speed.parse_perft(""))


class ThinkingLines(unittest.TestCase):
    def test_depth_centiseconds_and_nodes(self):
        for line, fields in (
            ("  8    25    187   9613150 e2e4 e7e5", ("8", "187", "9613150")),
            ("10&  -12  116 3715215\td2d4 d7d5", ("10", "116", "3715215")),
            ("9. +3 248 8422761", ("9", "248", "8422761")),
        ):
            with self.subTest(line=line):
                self.assertEqual(compare_speed.THINKING_LINE.match(line).group(1, 2, 3), fields)

    def test_other_lines_are_not_thinking_lines(self):
        for line in ("move e2e4", "feature done=1", "8 25 187", "# 8 25 187 9613150"):
            with self.subTest(line=line):
                self.assertIsNone(compare_speed.THINKING_LINE.match(line))


class Rounds(unittest.TestCase):
    """The peer table keeps each engine's fastest run per position, whatever
    round it came in; a failed run is remembered but does not hide the others."""

    def test_the_fastest_round_counts_and_failures_are_reported(self):
        centiseconds = {  # (engine, position, round) -> time for a million nodes
            ("kestrova", "start", 1): 20, ("kestrova", "start", 2): 10,
            ("kestrova", "middlegame", 1): 10, ("kestrova", "middlegame", 2): 40,
            ("hoichess", "start", 1): 50, ("hoichess", "start", 2): None,
            ("hoichess", "middlegame", 1): 80, ("hoichess", "middlegame", 2): 25,
        }

        def fake_run(engine, name, fen, options, notes, round_number):
            time = centiseconds[(engine, name, round_number)]
            if time is None:
                raise compare_speed.RunFailed(f"{engine} on {name}: no move")
            return compare_speed.RunResult("8", 1000000, time, 1.0, "e2e4")

        notes = []
        with mock.patch.object(compare_speed, "run_engine", fake_run):
            fastest, complete = compare_speed.fastest_runs(
                ["kestrova", "hoichess"], SimpleNamespace(rounds=2), notes)
        times = {key: run.centiseconds for key, run in fastest.items()}
        self.assertEqual(times, {("kestrova", "start"): 10, ("kestrova", "middlegame"): 10,
                                 ("hoichess", "start"): 50, ("hoichess", "middlegame"): 25})
        self.assertFalse(complete)
        self.assertEqual(notes, ["hoichess on start: no move"])


class EditMode(unittest.TestCase):
    def test_commands_name_white_men_then_black_men(self):
        self.assertEqual(
            xboard_session.edit_commands("4k2r/8/8/8/8/8/3P4/R3K3 w Qk - 0 1"),
            ["edit", "#", "Pd2", "Ra1", "Ke1", "c", "Ke8", "Rh8", "."],
        )

    def test_only_positions_that_edit_mode_can_say(self):
        for fen, expressible in (
            ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", True),
            ("4k3/8/8/8/8/8/8/4K3 w - - 0 1", True),
            ("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", False),
            ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1", False),
            ("rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 3", False),
            ("8/8/8 w - - 0 1", False),
        ):
            with self.subTest(fen=fen):
                self.assertEqual(xboard_session.edit_can_express(fen), expressible)


if __name__ == "__main__":
    unittest.main()
