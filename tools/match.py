#!/usr/bin/env python3
"""Plays Kestrova against another xboard engine inside xboard itself, on a
virtual X display, and reports how the games ended.

  tools/match.py [-n GAMES] [-m MOVES] [-t TIME] [-j JOBS] [-o DIR] [-T SECS] [-p] [-r] ENGINE OPPONENT

  ENGINE    path of the kestrova binary (played as xboard's first engine)
  OPPONENT  fairymax, phalanx, gnuchess, hoichess, sjeng, or the command line
            of any other xboard engine
  -n GAMES  games to play, colours alternating (default 10)
  -m MOVES  moves per time control (default 40)
  -t TIME   time per control as minutes or minutes:seconds (default 1:00)
  -j JOBS   xboard instances run side by side, each with its own engine pair
            (default 1); the games are shared out between them in pairs
  -o DIR    where the games, logs and engine records are kept (default: a
            fresh directory under /tmp); an earlier match there is replaced
  -T SECS   wall-clock limit of each xboard instance (default: from the games
            and the time control)
  -p        both engines ponder: think on the opponent's time
  -r        play nothing: report again on the match already in DIR (given
            with -o and the options it was started with), say one cut short

While the games are played a line after each one gives the games done and
Kestrova's wins, draws and losses; the report at the end adds the Elo
difference, its 95% error margin and the likelihood of superiority.

Exit status: 0 when every game ended with a proper result and Kestrova lost
none on time, by an illegal move, by a crash or by a protocol error; 1 when
any of that happened; 2 for bad arguments; 77 when xboard, xvfb-run or the
opponent is not installed (the match is then skipped, not failed).
"""

import getopt
import json
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import match_report

SKIPPED = 77
TOOLS_DIR = Path(__file__).resolve().parent
# The synopsis and the options: the docstring's second and third paragraphs.
USAGE = "\n\n".join(__doc__.split("\n\n")[1:3]) + "\n"
# Debian installs xboard and its engines in the games folder, which root's
# PATH leaves out.
SEARCH_PATH = os.environ.get("PATH", os.defpath) + os.pathsep + "/usr/games"
# The opponents Debian packages, with the switches that put them in xboard
# mode and keep them from writing learning files into the match directory.
OPPONENT_COMMANDS = {
    "fairymax": "fairymax",
    "phalanx": "phalanx -l-",
    "gnuchess": "gnuchess --xboard",
    "hoichess": "hoichess --xboard",
    "sjeng": "sjeng",
}
# How long xboard is given to end after SIGTERM before it is killed.
KILL_AFTER_SECONDS = 20
TIMED_OUT = 124
POLL_SECONDS = 0.5
# The files of the match directory that the report writes.
EARLIER_MATCH_FILES = ("games.tsv", "crashes.txt", "protocol.txt", "xvfb-run.out")


def usage_error():
    sys.stderr.write(USAGE)
    sys.exit(2)


def skip(reason):
    print(f"SKIPPED: {reason}")
    sys.exit(SKIPPED)


def installed(program):
    return shutil.which(program, path=SEARCH_PATH) is not None


def positive(text):
    return re.fullmatch(r"[1-9][0-9]*", text) is not None


def time_control_seconds(text):
    minutes, _, seconds = text.partition(":")
    return int(minutes) * 60 + int(seconds or 0)


def games_of_instances(games, jobs):
    """Games are dealt out in pairs so that each instance, which starts with
    Kestrova as white, plays both colours equally often; an odd last game goes
    to the last instance."""
    pairs = games // 2
    shares = [2 * (pairs // jobs) + (2 if job < pairs % jobs else 0) for job in range(jobs)]
    shares[-1] += games % 2
    return shares


def parse_options(argv):
    try:
        options, arguments = getopt.getopt(argv, "n:m:t:j:o:T:prh")
    except getopt.GetoptError:
        usage_error()
    settings = {"-n": "10", "-m": "40", "-t": "1:00", "-j": "1", "-o": "", "-T": ""}
    report_only = False
    ponder = False
    for option, value in options:
        if option == "-h":
            sys.stdout.write(__doc__)
            sys.exit(0)
        if option == "-r":
            report_only = True
        elif option == "-p":
            ponder = True
        else:
            settings[option] = value
    if len(arguments) != 2:
        usage_error()
    if not all(positive(settings[option]) for option in ("-n", "-m", "-j")):
        usage_error()
    if not re.fullmatch(r"[0-9]+(:[0-5][0-9])?", settings["-t"]):
        usage_error()
    if settings["-T"] and not positive(settings["-T"]):
        usage_error()
    games, jobs = int(settings["-n"]), int(settings["-j"])
    jobs = min(jobs, (games + 1) // 2)
    match = match_report.MatchSettings(arguments[1], games, int(settings["-m"]), settings["-t"], jobs, ponder)
    return match, arguments[0], settings["-o"], settings["-T"], report_only


def remove_earlier_match(match_dir):
    """Only the files this tool writes, so that a directory given with -o can
    be used again."""
    for path in match_dir.iterdir():
        name = path.name
        if re.fullmatch(r"job[0-9].*", name) and path.is_dir() and not path.is_symlink():
            shutil.rmtree(path)
        elif re.fullmatch(r"job[0-9].*|launch-(kestrova|opponent).*", name) or name in EARLIER_MATCH_FILES:
            path.unlink()


def write_launcher(match_dir, role, command):
    """A copy of engine_launcher.py with the engine's command beside it. The
    copy keeps a match going whatever happens to the work tree meanwhile, and
    runs under this very interpreter, whatever PATH says."""
    launcher = match_dir / f"launch-{role}"
    source = (TOOLS_DIR / "engine_launcher.py").read_text(encoding="utf-8")
    if source.startswith("#!"):
        source = source.split("\n", 1)[1]
    launcher.write_text(f"#!{sys.executable}\n" + source, encoding="utf-8")
    launcher.chmod(0o755)
    (match_dir / f"launch-{role}.command").write_text(json.dumps(command) + "\n", encoding="utf-8")


def xboard_command(match_dir, job_dir, games, moves, time_control, ponder):
    return [
        "xboard", "-noGUI", "-saveSettingsOnExit", "false", "-xexit",
        "-mg", str(games), "-mps", str(moves), "-tc", time_control, "-autoflag", "-ponder" if ponder else "-xponder",
        "-testClaims", "true", "-checkMates", "true", "-materialDraws", "true",
        "-fcp", f'"{match_dir}/launch-kestrova"', "-fd", str(job_dir),
        "-scp", f'"{match_dir}/launch-opponent"', "-sd", str(job_dir),
        "-xreuse", "-xreuse2", "-matchPause", "500", "-soundProgram", "",
        "-firstComputerString", "", "-secondComputerString", "",
        "-sgf", "games.pgn", "-debug", "-nameOfDebugFile", "xboard.log",
    ]


def play_instances(match_dir, moves, time_control, timeout, ponder, shares):
    """Runs inside xvfb-run, so that every instance shares the one virtual
    display: one xboard match per instance directory, each game with fresh
    engine processes so that one crash cannot hang the rest."""
    match_dir = Path(match_dir)
    instances = []
    for job, games in enumerate(shares, start=1):
        job_dir = match_dir / f"job{job}"
        (job_dir / "home").mkdir(parents=True, exist_ok=True)
        # A private HOME and no saved settings: nothing from an earlier run or
        # from the user's xboard set-up can change the games.
        environment = dict(os.environ, HOME=str(job_dir / "home"), PATH=SEARCH_PATH)
        with open(job_dir / "xboard.out", "wb") as output:
            process = subprocess.Popen(
                xboard_command(match_dir, job_dir, games, moves, time_control, ponder),
                cwd=job_dir, env=environment, stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT,
                process_group=0,
            )
        instances.append((job_dir, process))
    deadline = time.monotonic() + timeout
    for job_dir, process in instances:
        status = wait_or_stop(process, deadline)
        (job_dir / "xboard.status").write_text(f"{status}\n", encoding="utf-8")


def wait_or_stop(process, deadline):
    """Waits for xboard until the deadline, then ends its process group (xboard
    and the engines it started): SIGTERM first, SIGKILL if that is ignored."""
    try:
        return process.wait(timeout=max(0.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        pass
    signal_group(process, signal.SIGTERM)
    try:
        process.wait(timeout=KILL_AFTER_SECONDS)
    except subprocess.TimeoutExpired:
        signal_group(process, signal.SIGKILL)
        process.wait()
    return TIMED_OUT


def signal_group(process, signum):
    try:
        os.killpg(process.pid, signum)
    except ProcessLookupError:
        pass


def end_stray_engines(match_dir):
    """An engine left running after xboard was stopped by the time limit is
    ended by its recorded process id, provided that process still works in the
    instance's directory (and so is not a later process given the same id)."""
    for job_dir in match_report.job_dirs(match_dir):
        for pid in match_report.running_engines(job_dir):
            if working_directory(pid) == str(job_dir):
                try:
                    os.kill(pid, signal.SIGTERM)
                except OSError:
                    pass


def working_directory(pid):
    """The working directory of a running process, or None: from /proc on
    Linux, else from lsof (macOS and the BSDs have no /proc)."""
    if os.path.isdir("/proc/self"):
        try:
            return os.readlink(f"/proc/{pid}/cwd")
        except OSError:
            return None
    return working_directory_by_lsof(pid)


def working_directory_by_lsof(pid):
    """lsof -Fn prints the name of each file on a line of its own after "n"."""
    try:
        listing = subprocess.run(["lsof", "-a", "-p", str(pid), "-d", "cwd", "-Fn"],
                                 capture_output=True, text=True, check=False).stdout
    except OSError:
        return None
    names = [line[1:] for line in listing.splitlines() if line.startswith("n")]
    return names[0] if names else None


class RunningScore:
    """Prints a line whenever another game has been saved."""

    def __init__(self, match_dir, total):
        self.match_dir, self.total = match_dir, total
        self.files_seen, self.shown = None, None

    def pgn_files(self):
        """Names, sizes and times of the saved games: the games are read again
        only when these change."""
        files = []
        for job_dir in match_report.job_dirs(self.match_dir):
            try:
                status = (job_dir / "games.pgn").stat()
            except OSError:
                continue
            files.append((job_dir.name, status.st_size, status.st_mtime_ns))
        return files

    def update(self):
        files = self.pgn_files()
        if files == self.files_seen:
            return
        self.files_seen = files
        games = match_report.read_games(self.match_dir)
        score = (len(games), match_report.tally(games))
        if games and score != self.shown:
            self.shown = score
            print("  {} of {} games played  W-D-L {}-{}-{}".format(len(games), self.total, *score[1]), flush=True)


def play_match(match_dir, engine, opponent, match, timeout):
    write_launcher(match_dir, "kestrova", [engine])
    write_launcher(match_dir, "opponent", opponent)
    shares = games_of_instances(match.games, match.jobs)
    inner = [sys.executable, str(Path(__file__).resolve()), "--play-instances", str(match_dir)]
    inner += [str(match.moves), match.time, str(timeout), "ponder" if match.ponder else "noponder"]
    inner += [str(games) for games in shares]
    score = RunningScore(match_dir, match.games)
    with open(match_dir / "xvfb-run.out", "wb") as output:
        environment = dict(os.environ, PATH=SEARCH_PATH)
        runner = subprocess.Popen(
            ["xvfb-run", "-a"] + inner, env=environment, stdin=subprocess.DEVNULL, stdout=output,
            stderr=subprocess.STDOUT,
        )
        while runner.poll() is None:
            time.sleep(POLL_SECONDS)
            score.update()
    score.update()
    end_stray_engines(match_dir)
    if runner.returncode != 0:
        print(f"  xvfb-run ended with status {runner.returncode}; its output: {match_dir}/xvfb-run.out")


def skip_unless_installed(opponent):
    if not installed("xboard"):
        skip("xboard is not installed (apt-get install xboard)")
    if not installed("xvfb-run"):
        skip("xvfb-run is not installed (apt-get install xvfb xauth)")
    if not installed("xauth"):
        skip("xauth is not installed (apt-get install xauth)")
    if not installed(opponent):
        skip(f"opponent {opponent} is not installed")


def default_instance_timeout(match):
    """A game rarely outlasts four time controls; the limit only guards
    against a hung xboard, so it is generous."""
    per_game = 8 * time_control_seconds(match.time) + 30
    per_instance = -(-match.games // match.jobs)
    return per_instance * per_game + 60


def main(argv):
    if argv[:1] == ["--play-instances"]:
        directory, moves, time_control, timeout, ponder, *shares = argv[1:]
        play_instances(directory, moves, time_control, int(timeout), ponder == "ponder", [int(g) for g in shares])
        return 0

    match, engine_argument, directory, instance_timeout, report_only = parse_options(argv)
    if report_only:
        if not directory or not os.path.isdir(directory):
            usage_error()
        return 0 if match_report.report(Path(directory).resolve(), match) else 1

    engine = os.path.realpath(engine_argument)
    if not (os.path.isfile(engine) and os.access(engine, os.X_OK)):
        print(f"match.py: engine {engine_argument} is not an executable file", file=sys.stderr)
        return 2
    # The opponent's command line is split into its words as a shell would.
    try:
        opponent = shlex.split(OPPONENT_COMMANDS.get(match.opponent, match.opponent))
    except ValueError as error:
        print(f"match.py: opponent {match.opponent}: {error}", file=sys.stderr)
        return 2
    if not opponent:
        usage_error()
    skip_unless_installed(opponent[0])

    match_dir = Path(directory or tempfile.mkdtemp(prefix="kestrova-match.", dir="/tmp"))
    try:
        match_dir.mkdir(parents=True, exist_ok=True)
        match_dir = match_dir.resolve()
        remove_earlier_match(match_dir)
    except OSError as error:
        print(f"match.py: cannot keep the match in {directory}: {error.strerror}", file=sys.stderr)
        return 2

    play_match(match_dir, engine, opponent, match, int(instance_timeout or default_instance_timeout(match)))
    return 0 if match_report.report(match_dir, match) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
