"""The current build's speed against an earlier commit's, side by side.

The earlier commit is checked out in a temporary git worktree and built there
(Release). Then the bench and perft of the start position to depth 6 of both
builds run in turn on one core, alternating which build goes first, and the
best of several runs of each is compared. Node and leaf counts must agree:
a change that keeps the search keeps the bench's node total.
"""

import re
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from pathlib import Path
from typing import Callable

START_POSITION = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
PERFT_DEPTH = 6
# "depth 5  nodes N  time 1.304 s  5497331 nodes/s" from kestrova-bench.
BENCH_SUMMARY = re.compile(r"^depth \d+\s+nodes (\d+)\s+time ([0-9.]+) s")
# "N nodes 5497331 nps", the last line of "kestrova bench".
BENCH_NPS = re.compile(r"^(\d+) nodes (\d+) nps\s*$")
# "leaves 119060324  time 3.213 s  37055193 leaves/s" from kestrova-perft.
PERFT_SUMMARY = re.compile(r"^leaves (\d+)\s+time ([0-9.]+) s")


@dataclass
class Build:
    name: str
    directory: Path


@dataclass
class Run:
    """What one run counted (nodes or leaves) and how many it did a second."""

    count: int
    rate: float


@dataclass
class Measure:
    name: str
    unit: str
    # The command that runs the measure in a build, and the reader of its output.
    command: Callable
    parse: Callable


def bench_command(build):
    """kestrova-bench where the build has it, else the engine's own bench;
    None when the build has neither."""
    bench, engine = build.directory / "kestrova-bench", build.directory / "kestrova"
    if bench.exists():
        return [str(bench)]
    return [str(engine), "bench"] if engine.exists() else None


def perft_command(build):
    return [str(build.directory / "kestrova-perft"), START_POSITION, str(PERFT_DEPTH)]


def parse_bench(output):
    for line in reversed(output.splitlines()):
        summary = BENCH_SUMMARY.match(line)
        if summary:
            return rate_of(int(summary.group(1)), float(summary.group(2)))
        nps = BENCH_NPS.match(line)
        if nps:
            return Run(int(nps.group(1)), float(nps.group(2)))
    return None


def parse_perft(output):
    for line in reversed(output.splitlines()):
        summary = PERFT_SUMMARY.match(line)
        if summary:
            return rate_of(int(summary.group(1)), float(summary.group(2)))
    return None


def rate_of(count, seconds):
    return Run(count, count / seconds if seconds > 0 else 0.0)


MEASURES = (
    Measure("bench", "nodes/s", bench_command, parse_bench),
    Measure(f"perft start position, depth {PERFT_DEPTH}", "leaves/s", perft_command, parse_perft),
)


class BaselineError(Exception):
    pass


def git(repo, *arguments):
    result = subprocess.run(["git", "-C", str(repo), *arguments], capture_output=True, text=True)
    if result.returncode != 0:
        raise BaselineError(f"git {' '.join(arguments)}: {result.stderr.strip()}")
    return result.stdout.strip()


def build_baseline(repo, commit, work_dir, jobs, log_path):
    """Checks the commit out in a worktree under work_dir and builds it there;
    returns the directory that holds its binaries."""
    source = work_dir / "source"
    git(repo, "worktree", "add", "--detach", str(source), commit)
    binaries = source / "build" / "release"
    with open(log_path, "w", encoding="utf-8") as log:
        for step in (
            ["cmake", "-S", str(source), "-B", str(binaries), "-DCMAKE_BUILD_TYPE=Release", "-DKESTROVA_TESTS=OFF"],
            ["cmake", "--build", str(binaries), "-j", str(jobs)],
        ):
            log.write("$ " + " ".join(step) + "\n")
            log.flush()
            if subprocess.run(step, stdout=log, stderr=subprocess.STDOUT).returncode != 0:
                raise BaselineError(f"building {commit} failed; see {log_path}")
    return binaries


def remove_worktree(repo, work_dir):
    source = work_dir / "source"
    if source.exists():
        subprocess.run(["git", "-C", str(repo), "worktree", "remove", "--force", str(source)], capture_output=True)
    shutil.rmtree(work_dir, ignore_errors=True)
    subprocess.run(["git", "-C", str(repo), "worktree", "prune"], capture_output=True)


def run_once(measure, build, pin, log):
    command = pin + measure.command(build)
    log.write("$ " + " ".join(command) + "\n")
    result = subprocess.run(command, capture_output=True, text=True, errors="replace")
    log.write(result.stdout + result.stderr)
    log.flush()
    run = measure.parse(result.stdout) if result.returncode == 0 else None
    if run is None:
        raise BaselineError(f"{' '.join(command)} gave no result (exit status {result.returncode}); see {log.name}")
    return run


def compare(builds, rounds, pin, log):
    """Best run of each measure for each build: runs[measure][build]."""
    best = {measure.name: {} for measure in MEASURES}
    for round_number in range(rounds):
        # Alternating which build starts spreads any drift of the machine's
        # speed evenly over both.
        order = builds if round_number % 2 == 0 else builds[::-1]
        for measure in MEASURES:
            for build in order:
                run = run_once(measure, build, pin, log)
                kept = best[measure.name].get(build.name)
                if kept is None or run.rate > kept.rate:
                    best[measure.name][build.name] = run
                print(
                    f"  round {round_number + 1} of {rounds}: {measure.name:<30} {build.name:<8}"
                    f" {run.count:>11} {format_rate(run.rate)} {measure.unit}",
                    flush=True,
                )
    return best


def format_rate(rate):
    return f"{rate / 1e6:8.2f} M"


def print_table(builds, best):
    baseline, current = builds
    print()
    print(f"{'measure':<30} {'count':>11} {baseline.name + ' /s':>12} {current.name + ' /s':>12} {'ratio':>6}")
    for measure in MEASURES:
        old, new = best[measure.name][baseline.name], best[measure.name][current.name]
        ratio = f"{new.rate / old.rate:.2f}" if old.rate > 0 else "-"
        print(f"{measure.name:<30} {new.count:>11} {format_rate(old.rate):>12} {format_rate(new.rate):>12} {ratio:>6}")
    print()
    print("count: nodes or leaves of one run; /s: the best of the runs, in millions a second;")
    print(f"ratio: {current.name} over {baseline.name}, above 1 when the current build is faster.")


def count_differences(builds, best):
    """A note for each measure whose builds counted differently."""
    baseline, current = builds
    notes = []
    for measure in MEASURES:
        old, new = best[measure.name][baseline.name].count, best[measure.name][current.name].count
        if old != new:
            notes.append(f"{measure.name}: the counts differ ({baseline.name} {old}, {current.name} {new})")
    return notes


def main(repo, options, notes):
    """Compares the build that holds options.kestrova with one of
    options.baseline. Returns the exit status: 0 when both builds ran every
    measure with the same counts, 1 otherwise. What the reader should know
    goes to notes."""
    current = Build("current", options.kestrova.parent)
    if not (current.directory / "kestrova-perft").exists() or not bench_command(current):
        print(f"compare_speed.py: no current build in {current.directory} (build it with: make build)", file=sys.stderr)
        return 1
    try:
        commit = git(repo, "rev-parse", "--verify", "--quiet", f"{options.baseline}^{{commit}}")
    except BaselineError:
        print(f"compare_speed.py: {options.baseline} is not a commit of {repo}", file=sys.stderr)
        return 1
    label = commit[:7]
    work_dir = Path(tempfile.mkdtemp(prefix=f"kestrova-baseline-{label}."))
    build_log = options.log_dir / "baseline-build.log"
    try:
        print(f"Building {label} in {work_dir} (log: {build_log})", flush=True)
        builds = (Build(label, build_baseline(repo, commit, work_dir, options.jobs, build_log)), current)
        core = f", pinned to core {options.core}" if options.pin else ""
        print(
            f"{label} against the build in {current.directory}:"
            f" best of {options.rounds} runs each, alternating{core}"
        )
        print(f"Outputs of every run: {options.log_dir}/runs.txt", flush=True)
        with open(options.log_dir / "runs.txt", "w", encoding="utf-8") as log:
            best = compare(builds, options.rounds, options.pin, log)
    except BaselineError as error:
        print(f"compare_speed.py: {error}", file=sys.stderr)
        return 1
    finally:
        remove_worktree(repo, work_dir)
    print_table(builds, best)
    differences = count_differences(builds, best)
    notes += differences
    return 1 if differences else 0
