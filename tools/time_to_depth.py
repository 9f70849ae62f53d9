#!/usr/bin/env python3
"""Times a UCI engine to each depth at two Hash sizes, side by side.

  tools/time_to_depth.py [-d DEPTH] [-c SECONDS] [-a MB] [-b MB] ENGINE FENFILE

Each position of FENFILE (one Forsyth-Edwards text a line; text after a '#'
is a label) is searched with "go depth DEPTH" (default 10) once at Hash A
(default 64) and once at Hash B (default 0), in turn, each from a fresh
process; a search still running after SECONDS (default 60) is stopped. The
time of each finished depth is read from the engine's info lines. For each
depth the table gives, per position, both times and B's time over A's, then
the median and the worst (smallest) ratio; where B did not finish a depth
within SECONDS the ratio is at least SECONDS over A's time, marked ">".
"""

import argparse
import statistics
import subprocess
import sys
import threading


def timed_depths(engine, fen, hash_mb, depth, cap):
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    proc.stdin.write(f"uci\nsetoption name Hash value {hash_mb}\nsetoption name OwnBook value false\n"
                     f"isready\nposition fen {fen}\ngo depth {depth}\n")
    proc.stdin.flush()
    times = {}

    def stop():
        try:
            proc.stdin.write("stop\n")
            proc.stdin.flush()
        except (BrokenPipeError, ValueError):
            pass

    timer = threading.Timer(cap, stop)
    timer.start()
    for line in proc.stdout:
        words = line.split()
        if words[:1] == ["bestmove"]:
            break
        if words[:2] == ["info", "depth"] and "time" in words and "pv" in words and "lowerbound" not in words:
            times[int(words[2])] = int(words[words.index("time") + 1]) / 1000.0
    timer.cancel()
    proc.stdin.write("quit\n")
    proc.stdin.close()
    proc.wait()
    return times


def main():
    parser = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1])
    parser.add_argument("-d", type=int, default=10)
    parser.add_argument("-c", type=float, default=60.0)
    parser.add_argument("-a", type=int, default=64)
    parser.add_argument("-b", type=int, default=0)
    parser.add_argument("engine")
    parser.add_argument("fenfile")
    args = parser.parse_args()
    positions = []
    for line in open(args.fenfile):
        fen, _, label = line.partition("#")
        if fen.strip():
            positions.append((fen.strip(), label.strip()))
    results = []
    for fen, label in positions:
        a = timed_depths(args.engine, fen, args.a, args.d, args.c)
        b = timed_depths(args.engine, fen, args.b, args.d, args.c)
        results.append((fen, label, a, b))
        print(f"{label or fen}: Hash {args.a} {a}  Hash {args.b} {b}", flush=True)
    for depth in range(max(1, args.d - 2), args.d + 1):
        ratios = []
        for fen, label, a, b in results:
            if depth not in a:
                continue
            ta = max(a[depth], 0.001)
            if depth in b:
                ratios.append((b[depth] / ta, ""))
            else:
                ratios.append((args.c / ta, ">"))
        if not ratios:
            print(f"depth {depth}: no position reached it at Hash {args.a}")
            continue
        values = sorted(r for r, _ in ratios)
        bounded = sum(1 for _, mark in ratios if mark)
        print(f"depth {depth}: {len(ratios)} positions, Hash {args.b} / Hash {args.a} time: median "
              f"{statistics.median(values):.2f}x, worst {values[0]:.2f}x"
              f" ({bounded} of them lower bounds: Hash {args.b} unfinished after {args.c:.0f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
