#!/usr/bin/env python3
"""Times a UCI engine to each depth at two Hash sizes, or on several thread
counts, side by side.

  tools/time_to_depth.py [-d DEPTH] [-c SECONDS] [-a MB] [-b MB] [-t COUNTS] ENGINE FENFILE

Each position of FENFILE (one Forsyth-Edwards text a line; text after a '#'
is a label) is searched with "go depth DEPTH" (default 10) once at Hash A
(default 64) and once at Hash B (default 0), in turn, each from a fresh
process; a search still running after SECONDS (default 60) is stopped. The
time of each finished depth is read from the engine's info lines. For each
depth the table gives, per position, both times and B's time over A's, then
the median and the worst (smallest) ratio; where B did not finish a depth
within SECONDS the ratio is at least SECONDS over A's time, marked ">".

With -t COUNTS (thread counts, such as 2,4,8) each position is searched at
Hash A on one thread and on each of the counts instead, in turn, and the
ratios are one thread's time over each count's: the speedup, with the nodes
per second of each count over one thread's at the deepest depth both reached.
"""

import argparse
import statistics
import subprocess
import sys
import threading


def timed_depths(engine, fen, hash_mb, depth, cap, threads=1):
    """The time of each finished depth, and the nodes per second of each."""
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    proc.stdin.write(f"uci\nsetoption name Hash value {hash_mb}\nsetoption name Threads value {threads}\n"
                     f"setoption name OwnBook value false\nisready\nposition fen {fen}\ngo depth {depth}\n")
    proc.stdin.flush()
    times, speeds = {}, {}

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
            speeds[int(words[2])] = int(words[words.index("nps") + 1])
    timer.cancel()
    proc.stdin.write("quit\n")
    proc.stdin.close()
    proc.wait()
    return times, speeds


def ratios_at(depth, results, reference, candidate, cap):
    """Per position that the candidate finished at this depth, the
    reference's time over the candidate's, marked ">" where the reference
    did not finish within the cap."""
    ratios = []
    for times in results:
        if depth not in times[candidate]:
            continue
        spent = max(times[candidate][depth], 0.001)
        if depth in times[reference]:
            ratios.append((times[reference][depth] / spent, ""))
        else:
            ratios.append((cap / spent, ">"))
    return ratios


def summary(ratios):
    values = sorted(r for r, _ in ratios)
    bounded = sum(1 for _, mark in ratios if mark)
    return f"median {statistics.median(values):.2f}x, worst {values[0]:.2f}x", bounded


def compare_hash_sizes(args, positions):
    results = []
    for fen, label in positions:
        a, _ = timed_depths(args.engine, fen, args.a, args.d, args.c)
        b, _ = timed_depths(args.engine, fen, args.b, args.d, args.c)
        results.append({"a": a, "b": b})
        print(f"{label or fen}: Hash {args.a} {a}  Hash {args.b} {b}", flush=True)
    for depth in range(max(1, args.d - 2), args.d + 1):
        ratios = ratios_at(depth, results, "b", "a", args.c)
        if not ratios:
            print(f"depth {depth}: no position reached it at Hash {args.a}")
            continue
        text, bounded = summary(ratios)
        print(f"depth {depth}: {len(ratios)} positions, Hash {args.b} / Hash {args.a} time: {text}"
              f" ({bounded} of them lower bounds: Hash {args.b} unfinished after {args.c:.0f} s)")


def compare_thread_counts(args, positions, counts):
    results, speedups = [], {count: [] for count in counts}
    for fen, label in positions:
        times, speeds = {}, {}
        for count in [1] + counts:
            times[count], speeds[count] = timed_depths(args.engine, fen, args.a, args.d, args.c, count)
        results.append(times)
        for count in counts:
            both = set(speeds[1]) & set(speeds[count])
            if both:
                deepest = max(both)
                speedups[count].append(speeds[count][deepest] / max(speeds[1][deepest], 1))
        print(f"{label or fen}: " + "  ".join(f"{count} threads {times[count]}" for count in [1] + counts),
              flush=True)
    for depth in range(max(1, args.d - 2), args.d + 1):
        for count in counts:
            ratios = ratios_at(depth, results, 1, count, args.c)
            if not ratios:
                print(f"depth {depth}: no position reached it on {count} threads")
                continue
            text, bounded = summary(ratios)
            print(f"depth {depth}: {len(ratios)} positions, 1 thread's time / {count} threads': {text}"
                  f" ({bounded} of them lower bounds: 1 thread unfinished after {args.c:.0f} s)")
    for count in counts:
        if speedups[count]:
            print(f"nodes per second, {count} threads / 1 thread: median {statistics.median(speedups[count]):.2f}x"
                  f" over {len(speedups[count])} positions")


def main():
    parser = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1])
    parser.add_argument("-d", type=int, default=10)
    parser.add_argument("-c", type=float, default=60.0)
    parser.add_argument("-a", type=int, default=64)
    parser.add_argument("-b", type=int, default=0)
    parser.add_argument("-t", help="thread counts to compare with one thread, such as 2,4,8")
    parser.add_argument("engine")
    parser.add_argument("fenfile")
    args = parser.parse_args()
    positions = []
    for line in open(args.fenfile):
        fen, _, label = line.partition("#")
        if fen.strip():
            positions.append((fen.strip(), label.strip()))
    if args.t:
        compare_thread_counts(args, positions, [int(count) for count in args.t.split(",")])
    else:
        compare_hash_sizes(args, positions)
    return 0


if __name__ == "__main__":
    sys.exit(main())
