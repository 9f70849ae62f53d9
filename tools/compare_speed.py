#!/usr/bin/env python3
"""Compares Kestrova's search speed with that of other engines, or with an
earlier commit of itself.

Against its peers (the default): Kestrova, HoiChess, Fairy-Max and Phalanx in
turn, each alone and pinned to one core, are given the start position and the
middlegame r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -
over the xboard protocol and told to think for about SECONDS. The last
thinking line before its move gives the nodes and the time it reports. This
is repeated ROUNDS times, every engine once per round, so that a busy moment
of the machine slows them all alike; the table shows each engine's fastest
run per position and how many times faster (above 1) or slower (below 1)
Kestrova searched.

Against an earlier commit (--baseline): that commit is built in a temporary
git worktree, then its bench and perft (start position, depth 6) and the
current build's run in turn on one core, alternating, and the best of ROUNDS
runs of each are compared in a table.

  tools/compare_speed.py [-t SECONDS] [-n ROUNDS] [-k KESTROVA] [-o DIR] [-c CORE]
  tools/compare_speed.py --baseline [COMMIT] [-n ROUNDS] [-j JOBS] [-k KESTROVA] [-o DIR] [-c CORE]

Nothing is installed: an opponent that is missing is named, with the Debian
package that brings it, and left out.

Exit status: 0 when every engine that is installed gave a thinking line and a
move for every position it was given (with --baseline: when both builds ran
and counted the same nodes and leaves); 1 when a run failed or Kestrova is
missing; 2 for bad arguments.
"""

import argparse
import os
import re
import shutil
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

import baseline_speed
from xboard_session import EngineSession, edit_can_express, edit_commands

REPO_DIR = Path(__file__).resolve().parent.parent
DEFAULT_BASELINE = "606b524"
# Debian installs its chess engines in the games folder, which root's PATH
# leaves out.
SEARCH_PATH = os.environ.get("PATH", os.defpath) + os.pathsep + "/usr/games"
PEERS = ("hoichess", "fairymax", "phalanx")
POSITIONS = (
    ("start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
    ("middlegame", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"),
)
# How long an engine may take to announce its features after "protover 2".
FEATURE_WAIT_SECONDS = 10
# A thinking line: depth (HoiChess and others may mark it with a trailing "."
# or "&"), score, centiseconds, nodes, then the principal variation.
THINKING_LINE = re.compile(r"^\s*([0-9]+)[.&]?\s+[-+]?[0-9]+\s+([0-9]+)\s+([0-9]+)(\s|$)")
MOVE_LINE = re.compile(r"^move\s+(\S+)")
TABLE_ROW = "%-9s %-10s %5s %11s %8s %11s %9s %8s %6s"


def engine_command(engine, kestrova, think_seconds):
    """The command line of an engine in xboard mode. Phalanx is kept from its
    book and its learning file, and its fixed-time switch makes it use the
    whole thinking time: its own "st" handling treats the time as an average
    and stops after a fraction of it."""
    return {
        "kestrova": [str(kestrova)],
        "hoichess": ["hoichess", "--xboard"],
        "fairymax": ["fairymax"],
        "phalanx": ["phalanx", "-l-", "-b-", "-f", str(think_seconds)],
    }[engine]


def setup_commands(engine):
    """Sent before the game starts. HoiChess answers from its opening book
    even after "setboard", which would leave the start position unsearched."""
    return ["book close"] if engine == "hoichess" else []


def time_commands(engine, think_seconds):
    """The time setting that makes the engine think for about think_seconds.
    Kestrova and Fairy-Max both take a share of a sudden-death clock (Kestrova
    a thirtieth), and both stop far short of "st N", so they get the same
    clock of thirty thinking times. HoiChess keeps to "st N" and ends its
    search there. Phalanx's time is on its command line."""
    clock_seconds = 30 * think_seconds
    if engine in ("kestrova", "fairymax"):
        return [
            f"level 0 {clock_seconds // 60}:{clock_seconds % 60:02d} 0",
            f"time {clock_seconds * 100}",
            f"otim {clock_seconds * 100}",
        ]
    if engine == "hoichess":
        return [f"st {think_seconds}"]
    return []


@dataclass
class RunResult:
    depth: str
    nodes: int
    centiseconds: int
    wall: float
    move: str


class RunFailed(Exception):
    pass


class PositionSkipped(Exception):
    pass


def read_features(session):
    """The feature lines up to "done=1". An engine that never says done=1 is
    given up on after FEATURE_WAIT_SECONDS, as xboard does with engines that
    announce nothing; None then."""
    deadline = time.monotonic() + FEATURE_WAIT_SECONDS
    features = ""
    while (line := session.read_line(deadline)) is not None:
        if line.startswith("feature"):
            features += " " + line.removeprefix("feature")
        if re.search(r"(^|\s)done=1", line):
            return features
    return None


def position_commands(session, engine, name, fen, notes):
    features = read_features(session)
    if features is None:
        notes.append(
            f"{engine} sent no feature line with done=1 within {FEATURE_WAIT_SECONDS} s; carried on anyway"
        )
        features = ""
    if re.search(r"(^|\s)setboard=1", features):
        return [f"setboard {fen}"]
    if edit_can_express(fen):
        notes.append(f"{engine} on {name}: no setboard, position set in edit mode")
        return edit_commands(fen)
    notes.append(f"{engine}: no setboard, and edit mode cannot set {fen}; position skipped")
    raise PositionSkipped


def run_engine(engine, name, fen, options, notes, round_number):
    """One engine on one position, in its own directory with its transcript."""
    run_dir = options.log_dir / f"{engine}-{name}-{round_number}"
    run_dir.mkdir(parents=True, exist_ok=True)
    transcript = run_dir / "transcript.txt"
    limit = 3 * options.think_seconds + FEATURE_WAIT_SECONDS + 30
    command = options.pin + engine_command(engine, options.kestrova, options.think_seconds)
    session = EngineSession(command, run_dir, limit, transcript)
    try:
        session.send("xboard", "protover 2")
        commands = position_commands(session, engine, name, fen, notes)
        session.send(*setup_commands(engine), "new", "force", "post", *commands)
        session.send(*time_commands(engine, options.think_seconds))
        go_time = time.monotonic()
        session.send("go")
        last_thinking, move = None, None
        while (line := session.read_line(go_time + limit)) is not None:
            if THINKING_LINE.match(line):
                last_thinking = line
            elif match := MOVE_LINE.match(line):
                move = match.group(1)
                break
        wall = time.monotonic() - go_time
    finally:
        session.stop()
    if move is None:
        raise RunFailed(f"{engine} on {name}: no move within {limit} s (see {transcript})")
    if last_thinking is None:
        raise RunFailed(f"{engine} on {name}: played {move} without a thinking line (see {transcript})")
    depth, centiseconds, nodes = THINKING_LINE.match(last_thinking).group(1, 2, 3)
    return RunResult(depth, int(nodes), int(centiseconds), wall, move)


def timing_notes(engine, name, run, think_seconds):
    """Runs whose time is far from the one asked for: a move long after it, or
    a last finished iteration that ended early on."""
    notes = []
    if run.wall > 1.5 * think_seconds + 1:
        notes.append(f"{engine} on {name}: moved after {run.wall:.2f} s, asked for about {think_seconds} s")
    if run.centiseconds < 50 * think_seconds:
        notes.append(
            f"{engine} on {name}: last thinking line at {run.centiseconds / 100:.2f} s"
            f" (move after {run.wall:.2f} s), so its speed is measured over that part only"
        )
    return notes


def print_heading(options, missing):
    if missing:
        names = " ".join(missing)
        print(
            f"Missing engines, left out: {names} (not found in PATH or /usr/games;"
            f" Debian packages: apt-get install -y {names})"
        )
    pinned = f", pinned to core {options.core}" if options.pin else ""
    print(f"Thinking time: about {options.think_seconds} s per engine and position, one engine at a time{pinned}")
    for name, fen in POSITIONS:
        print("  %-10s %s" % (name, fen))
    print(f"Transcripts: {options.log_dir}")
    print()
    print(TABLE_ROW % ("engine", "position", "depth", "nodes", "seconds", "nodes/s", "kes/peer", "move s", "move"))


def print_run(engine, name, run, nps, ratio):
    nps_text = "-" if nps is None else f"{nps:.0f}"
    seconds = f"{run.centiseconds / 100:.2f}"
    print(TABLE_ROW % (engine, name, run.depth, run.nodes, seconds, nps_text, ratio, f"{run.wall:.2f}", run.move))


def nodes_per_second(run):
    return run.nodes * 100 / run.centiseconds if run.centiseconds > 0 else None


def fastest_runs(engines, options, notes):
    """Every engine on every position, ROUNDS times over, one engine after the
    other. Returns the fastest run per engine and position, and whether every
    run that was made gave a move and a thinking line."""
    fastest = {}
    complete = True
    for round_number in range(1, options.rounds + 1):
        for name, fen in POSITIONS:
            for engine in engines:
                try:
                    run = run_engine(engine, name, fen, options, notes, round_number)
                except PositionSkipped:
                    continue
                except RunFailed as failure:
                    complete = False
                    notes.append(str(failure))
                    continue
                best = fastest.get((engine, name))
                if best is None or (nodes_per_second(run) or 0) > (nodes_per_second(best) or 0):
                    fastest[(engine, name)] = run
    return fastest, complete


def compare_with_peers(options, notes):
    if not (options.kestrova.is_file() and os.access(options.kestrova, os.X_OK)):
        message = f"no Kestrova binary at {options.kestrova} (build it with: make build)"
        print(f"compare_speed.py: {message}", file=sys.stderr)
        return 1
    missing = [peer for peer in PEERS if shutil.which(peer) is None]
    print_heading(options, missing)
    engines = ["kestrova"] + [peer for peer in PEERS if peer not in missing]
    fastest, complete = fastest_runs(engines, options, notes)
    for engine in engines:
        for name, _ in POSITIONS:
            run = fastest.get((engine, name))
            if run is None:
                print("%-9s %-10s %s" % (engine, name, "failed"))
                continue
            nps = nodes_per_second(run)
            reference = fastest.get(("kestrova", name))
            reference_nps = nodes_per_second(reference) if reference else None
            print_run(engine, name, run, nps, f"{reference_nps / nps:.2f}" if reference_nps and nps else "-")
            notes += timing_notes(engine, name, run, options.think_seconds)
    print()
    print("nodes and seconds: the last thinking line before the move, in the fastest of the engine's")
    print("runs on the position; kes/peer: Kestrova's nodes per second over the engine's on the same")
    print("position; move s: wall time from go to move.")
    return 0 if complete else 1


def print_notes(notes):
    if notes:
        print()
        print("Notes:")
        # Rounds repeat the same remarks; each is said once.
        for note in dict.fromkeys(notes):
            print(f"  - {note}")


def positive_integer(text):
    if not re.fullmatch(r"[1-9][0-9]*", text):
        raise argparse.ArgumentTypeError(f"not a positive whole number: {text}")
    return int(text)


def core_number(text):
    if not re.fullmatch(r"[0-9]+", text):
        raise argparse.ArgumentTypeError(f"not a core number: {text}")
    return int(text)


def parse_options(argv):
    parser = argparse.ArgumentParser(
        prog="tools/compare_speed.py",
        description="\n\n".join(__doc__.split("\n\n")[:3]),
        formatter_class=argparse.RawDescriptionHelpFormatter,
    )
    parser.add_argument("-t", dest="think_seconds", metavar="SECONDS", type=positive_integer, default=10,
                        help="thinking time per engine and position, whole seconds (default 10)")
    parser.add_argument("-k", dest="kestrova", metavar="KESTROVA", type=Path,
                        default=REPO_DIR / "build" / "release" / "kestrova",
                        help="path of the kestrova binary (default build/release/kestrova); with --baseline"
                        " the current build is the directory that holds it")
    parser.add_argument("-o", dest="log_dir", metavar="DIR", type=Path,
                        help="where each run's transcript or output is kept (default: a fresh directory under"
                        " /tmp); the engines also run in it, so any file they write lands there")
    parser.add_argument("-c", dest="core", metavar="CORE", type=core_number, default=0,
                        help="the core every run is pinned to (default 0)")
    parser.add_argument("--baseline", metavar="COMMIT", nargs="?", const=DEFAULT_BASELINE,
                        help=f"compare bench and perft with a build of COMMIT (default {DEFAULT_BASELINE})")
    parser.add_argument("-n", dest="rounds", metavar="ROUNDS", type=positive_integer,
                        help="runs of each engine and position (default 3), or with --baseline of each"
                        " measure and build (default 5); the fastest counts")
    parser.add_argument("-j", dest="jobs", metavar="JOBS", type=positive_integer, default=os.cpu_count() or 1,
                        help="with --baseline: parallel jobs for building the commit (default: every core)")
    parser.epilog = __doc__.split("\n\n", 4)[4]
    options = parser.parse_args(argv)
    if options.rounds is None:
        options.rounds = 5 if options.baseline else 3
    options.log_dir = Path(options.log_dir or tempfile.mkdtemp(prefix="compare_speed.", dir="/tmp"))
    options.log_dir.mkdir(parents=True, exist_ok=True)
    options.log_dir = options.log_dir.resolve()
    options.kestrova = Path(os.path.realpath(options.kestrova))
    # Every run is pinned to one core, so no engine gets a second one and none
    # is slowed by being moved between cores.
    options.pin = ["taskset", "-c", str(options.core)] if shutil.which("taskset") else []
    return options


def main(argv):
    options = parse_options(argv)
    os.environ["PATH"] = SEARCH_PATH
    notes = [] if options.pin else ["taskset not found: runs are not pinned to one core"]
    if options.baseline:
        status = baseline_speed.main(REPO_DIR, options, notes)
    else:
        status = compare_with_peers(options, notes)
    print_notes(notes)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
