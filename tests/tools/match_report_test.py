"""How the match tool reads xboard's games and the launchers' records, and
how it deals the games out to xboard instances."""

import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import match
import match_report

# Two games as xboard saves them: comments inside the moves, the one that says
# how the game ended just before the result, and a line end with "\r".
PGN = """[Event "Computer Chess Game"]
[Site "host"]
[Round "1"]
[White "Kestrova 0.6"]
[Black "Fairy-Max 5.0b"]
[Result "0-1"]

1. e4 {+0.20/8 1} e5 {-0.10/9 2} 2. Nf3 {book} Nc6
{Black wins on time} 0-1\r

[Event "Computer Chess Game"]
[Round "2"]
[White "Fairy-Max 5.0b"]
[Black "Kestrova 0.6"]
[Result "1/2-1/2"]

1. d4 d5 {Draw by repetition} 1/2-1/2
"""


class ReadingGames(unittest.TestCase):
    def test_tags_and_the_final_comment_of_each_game(self):
        games = match_report.games_in_pgn("job1", PGN.split("\n"))
        self.assertEqual(
            [(game.round, game.white, game.black, game.result, game.comment) for game in games],
            [
                ("1", "Kestrova 0.6", "Fairy-Max 5.0b", "0-1", "Black wins on time"),
                ("2", "Fairy-Max 5.0b", "Kestrova 0.6", "1/2-1/2", "Draw by repetition"),
            ],
        )

    def test_a_game_without_a_final_comment_has_an_empty_one(self):
        lines = ['[Event "x"]', '[Round "3"]', '[Result "1-0"]', "", "1. e4 {book} e5 2. Qh5 1-0"]
        (game,) = match_report.games_in_pgn("job2", lines)
        self.assertEqual((game.job, game.round, game.result, game.comment), ("job2", "3", "1-0", ""))


# round, result, final comment -> Kestrova's side, outcome, cause
CLASSIFIED = (
    ("1", "1-0", "White mates", "white", "win", "normal"),
    ("2", "1-0", "White mates", "black", "loss", "normal"),
    ("1", "0-1", "Black wins on time", "white", "loss", "time"),
    ("4", "0-1", "White wins on time", "black", "win", "time"),
    ("1", "0-1", "Xboard: Forfeit due to invalid move: e2e5 (e2e5 via `0, `0) res=24", "white", "loss", "illegal"),
    ("2", "1-0", "Black: False draw claim", "black", "loss", "false-claim"),
    ("1", "1/2-1/2", "False win claim, but bare king", "white", "draw", "false-claim"),
    ("1", "0-1", "White mated", "white", "loss", "false-mate"),
    ("2", "0-1", "White mated", "black", "win", "normal"),
    ("3", "1/2-1/2", "Draw by repetition", "white", "draw", "normal"),
    ("3", "*", "", "white", "unfinished", "normal"),
)


class Classifying(unittest.TestCase):
    def test_side_outcome_and_cause(self):
        for round_text, result, comment, side, outcome, cause in CLASSIFIED:
            with self.subTest(round=round_text, result=result, comment=comment):
                game = match_report.Game("job1", round_text, "w", "b", result, comment)
                match_report.classify(game)
                self.assertEqual((game.side, game.outcome, game.cause), (side, outcome, cause))


class EngineRecords(unittest.TestCase):
    def setUp(self):
        match_dir = tempfile.TemporaryDirectory()
        self.addCleanup(match_dir.cleanup)
        self.job_dir = Path(match_dir.name) / "job1"
        self.job_dir.mkdir()
        (self.job_dir / "engines.txt").write_text(
            "start kestrova 101 100\nend kestrova 101 143 1\n"
            "start opponent 201 200\n"
            "start kestrova 301 300\nend kestrova 301 130 0\n"
            "start kestrova - 400\nend kestrova - 127 0\n"
        )

    def test_ends_that_are_crashes(self):
        crashes = [end.describe() for end in match_report.engine_ends(self.job_dir.parent) if end.is_crash()]
        self.assertEqual(
            crashes,
            [
                "kestrova pid 301 exit status 130 (signal 2) during the game",
                "kestrova pid - exit status 127 during the game",
            ],
        )

    def test_engines_never_ended_are_the_strays(self):
        self.assertEqual(match_report.running_engines(self.job_dir), [201, 200])


class StrayEngines(unittest.TestCase):
    """A stray engine is recognised by its working directory: /proc tells it
    on Linux, lsof where there is no /proc, and both must agree."""

    def test_the_working_directory_of_a_running_process_and_of_none(self):
        work_dir = tempfile.TemporaryDirectory()
        self.addCleanup(work_dir.cleanup)
        expected = str(Path(work_dir.name).resolve())
        process = subprocess.Popen(["sleep", "30"], cwd=expected)
        self.addCleanup(process.wait)
        self.addCleanup(process.kill)
        readers = [match.working_directory]
        if shutil.which("lsof"):
            readers.append(match.working_directory_by_lsof)
        for reader in readers:
            with self.subTest(reader=reader.__name__):
                self.assertEqual(reader(process.pid), expected)
        process.kill()
        process.wait()
        for reader in readers:
            with self.subTest(reader=reader.__name__, ended=True):
                self.assertIsNone(reader(process.pid))


class DealingGames(unittest.TestCase):
    def test_pairs_go_round_the_instances_and_an_odd_game_to_the_last(self):
        for games, jobs, shares in ((10, 1, [10]), (10, 3, [4, 4, 2]), (5, 2, [2, 3]), (1, 1, [1]), (7, 3, [2, 2, 3])):
            with self.subTest(games=games, jobs=jobs):
                self.assertEqual(match.games_of_instances(games, jobs), shares)


if __name__ == "__main__":
    unittest.main()
