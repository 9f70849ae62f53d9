#!/usr/bin/env python3
"""Measures what each of Kestrova's UCI_Elo levels is worth, and prints the
table of requested and measured ratings.

  tools/calibrate.py --cutechess PATH [--engine PATH] [--stockfish PATH]
                     [--levels 600,800,...] [--play 1200,...] [--games N] [--tc TC]
                     [--concurrency N] [--minutes M]

Each level plays one reference whose own rating is known:
  - from 1350 up, Stockfish with UCI_LimitStrength at UCI_Elo equal to the
    level (Stockfish's levels are calibrated to the CCRL 40/4 list; its
    floor is 1350), and within 200 below it, Stockfish at its floor;
  - further below, the next level up of Kestrova itself, whose rating is the
    one measured for it here (the chain adds the errors up).
A level at Kestrova's full-strength rating (1990) is played with limiting
off; every level below it, 1800 (the full search without the table) and the
ratings above 1800 included, with UCI_LimitStrength and UCI_Elo.

The games are played by cutechess-cli, two at a time (one with each colour),
the pairs of all matches taken in turn so that every match grows at the same
pace, on --concurrency games at once. --play plays only some of the levels
(their references still chosen among all of --levels), so that runs side by
side can share the work and their W-D-L be added up. With --minutes the run stops starting
pairs once that time has passed, and reports what it has. Kestrova's own book
varies the openings.

Needs only Python 3.11's standard library and cutechess-cli.
"""

import argparse
import concurrent.futures
import math
import os
import re
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import elo  # noqa: E402

STOCKFISH_FLOOR = 1350
# A level this close below Stockfish's floor plays Stockfish at its floor:
# one link to a known rating is worth more than a chain.
NEAR_FLOOR = 200
STOCKFISH_CEILING = 2850
# Kestrova's full strength, the top of UCI_Elo, played with limiting off; and
# the rating that is the full search without the transposition table.
KESTROVA_FULL = 1990
KESTROVA_TABLE_FREE = 1800
SCORE_LINE = re.compile(r"^Score of (\S+) vs (\S+): (\d+) - (\d+) - (\d+)")
# cutechess-cli's words for a game lost otherwise than on the board.
FORFEIT = re.compile(r"^Finished game \d+ .*\{.*(loses on time|illegal move|disconnects|connection stalls|crash)")


def opponent_of(level, levels):
    """('stockfish', rating) or ('kestrova', the next level up)."""
    if level >= STOCKFISH_FLOOR:
        return ("stockfish", min(level, STOCKFISH_CEILING))
    if level >= STOCKFISH_FLOOR - NEAR_FLOOR:
        return ("stockfish", STOCKFISH_FLOOR)
    higher = [other for other in levels if other > level]
    if not higher:
        return ("stockfish", STOCKFISH_FLOOR)
    return ("kestrova", min(higher))


def parse_score(output):
    """(wins, losses, draws) of the first engine from cutechess-cli's last
    score line, or None."""
    found = None
    for line in output.splitlines():
        match = SCORE_LINE.match(line)
        if match:
            found = tuple(int(match.group(i)) for i in (3, 4, 5))
    return found


def forfeits(output):
    """How many games of the output ended by a time loss, an illegal move or
    a lost engine, whichever side it was."""
    return sum(1 for line in output.splitlines() if FORFEIT.match(line))


def chained_ratings(levels, results):
    """{level: (rating, margin)} from {level: (wins, draws, losses)}, the
    levels played against Stockfish first, then down the chain."""
    ratings = {}
    for level in sorted(levels, reverse=True):
        kind, reference = opponent_of(level, levels)
        wins, draws, losses = results.get(level, (0, 0, 0))
        estimate = elo.estimate(wins, draws, losses)
        if estimate is None:
            continue
        if kind == "stockfish":
            base, base_margin = reference, 0.0
        elif reference in ratings:
            base, base_margin = ratings[reference]
        else:
            continue
        ratings[level] = (base + estimate.elo, math.hypot(estimate.margin, base_margin))
    return ratings


def kestrova_args(engine, level, name):
    args = ["-engine", f"cmd={engine}", f"name={name}", "proto=uci"]
    if level < KESTROVA_FULL:
        args += ["option.UCI_LimitStrength=true", f"option.UCI_Elo={level}"]
    return args


def match_command(args, level):
    kind, reference = opponent_of(level, args.levels)
    command = [args.cutechess] + kestrova_args(args.engine, level, f"K{level}")
    if kind == "stockfish":
        command += ["-engine", f"cmd={args.stockfish}", f"name=SF{reference}", "proto=uci",
                    "option.Threads=1", "option.Hash=16", "option.UCI_LimitStrength=true",
                    f"option.UCI_Elo={reference}"]
    else:
        command += kestrova_args(args.engine, reference, f"K{reference}")
    return command + ["-each", f"tc={args.tc}", "-games", "2", "-concurrency", "1", "-recover"]


def format_rating(value):
    return f"{value:.0f}" if math.isfinite(value) else "n/a"


def print_table(args, results, out=sys.stdout):
    ratings = chained_ratings(args.levels, results)
    out.write(f"time control {args.tc}; 95% error margins\n\n")
    out.write("| requested | measured | error | games | against | W-D-L | error of this match alone |\n"
              "|---|---|---|---|---|---|---|\n")
    for level in sorted(args.levels):
        wins, draws, losses = results.get(level, (0, 0, 0))
        kind, reference = opponent_of(level, args.levels)
        against = f"Stockfish {reference}" if kind == "stockfish" else f"Kestrova {reference}"
        name = str(level)
        if level >= KESTROVA_FULL:
            name += " (full strength)"
        elif level == KESTROVA_TABLE_FREE:
            name += " (full search, no table)"
        rating, margin = ratings.get(level, (math.nan, math.nan))
        estimate = elo.estimate(wins, draws, losses)
        own = estimate.margin if estimate is not None else math.nan
        out.write(f"| {name} | {format_rating(rating)} | ±{format_rating(margin)} | {wins + draws + losses}"
                  f" | {against} | {wins}-{draws}-{losses} | ±{format_rating(own)} |\n")
    out.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cutechess", required=True, help="path of cutechess-cli")
    parser.add_argument("--engine", default="build/release/kestrova")
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    parser.add_argument("--levels", default="600,800,1000,1200,1400,1600,1800,1900,1990")
    parser.add_argument("--play", default=None, help="the levels to play (default: every level)")
    parser.add_argument("--games", type=int, default=100, help="games per level (rounded up to pairs)")
    parser.add_argument("--tc", default="10+0.1")
    parser.add_argument("--concurrency", type=int, default=6)
    parser.add_argument("--minutes", type=float, default=math.inf, help="start no pair after this long")
    args = parser.parse_args()
    try:
        args.levels = sorted({int(text) for text in args.levels.split(",")})
        played = args.levels if args.play is None else sorted({int(text) for text in args.play.split(",")})
    except ValueError:
        parser.error("--levels takes whole numbers separated by commas")
    if args.games < 1 or args.concurrency < 1 or not args.levels:
        parser.error("--games, --concurrency and --levels need at least one")
    if not played or not set(played) <= set(args.levels):
        parser.error("--play takes levels among those of --levels")

    results = {level: (0, 0, 0) for level in args.levels}
    lost_otherwise = [0]
    guard = threading.Lock()
    ends_at = time.monotonic() + args.minutes * 60
    pairs = [level for _ in range((args.games + 1) // 2) for level in played]

    def play(level):
        if time.monotonic() > ends_at:
            return
        run = subprocess.run(match_command(args, level), capture_output=True, text=True)
        score = parse_score(run.stdout)
        if score is None:
            sys.stderr.write(f"level {level}: no result from cutechess-cli\n{run.stdout[-500:]}{run.stderr[-500:]}")
            return
        wins, losses, draws = score
        with guard:
            lost_otherwise[0] += forfeits(run.stdout)
            w, d, l = results[level]
            results[level] = (w + wins, d + draws, l + losses)
            done = sum(sum(r) for r in results.values())
            sys.stderr.write(f"{done} games; level {level} now {results[level]}\n")

    with concurrent.futures.ThreadPoolExecutor(args.concurrency) as pool:
        for future in [pool.submit(play, level) for level in pairs]:
            future.result()
    print_table(args, results)
    print(f"\ngames lost on time, by an illegal move or by a lost engine: {lost_otherwise[0]}")


if __name__ == "__main__":
    main()
