#!/usr/bin/env python3
"""Plays the same UCI session, the same xboard session and the same lines of
random bytes with two builds of Kestrova and checks that they answer alike: a
build for another platform (the Windows program under wine, say) against the
native one.

  tools/compare_sessions.py REFERENCE OTHER

  REFERENCE  command line of the build to compare against, e.g.
             build/release/kestrova
  OTHER      command line of the other build, e.g.
             "wine build/windows/kestrova.exe"

Both are fed the same input bytes. Their outputs must be the same line for
line once line ends (CR LF or LF) are made alike and the fields that depend on
the clock are blanked: the time and nps of UCI's info lines, the centiseconds
of xboard's thinking lines. The searches are bounded by depth or nodes, never
by time, so every other byte is the search's and the protocol's own.

Exit status: 0 when both sessions agree, 1 when one differs or a session
did not run through, 2 for bad arguments.
"""

import contextlib
import difflib
import random
import re
import shlex
import subprocess
import sys
import threading

SESSION_SECONDS = 300
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"
STALEMATED = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"
# Input a controller would never send, which each build must refuse alike: a
# very long line, and bytes that are no text. Not Ctrl-Z: a Windows program's
# standard input reads it as the end of input, as Windows' console does.
HOSTILE_LINES = ["x" * 5000, "position fen " + "8/" * 3000, "\x00\x01\x7f\x80\xfe\xff e2e4"]


def noise_lines(count, seed):
    """Lines of random bytes, the same on every run: any byte but the line
    feed and Ctrl-Z, up to 300 of them a line."""
    source = random.Random(seed)
    alphabet = [chr(byte) for byte in range(256) if byte not in (0x0A, 0x1A)]
    return ["".join(source.choices(alphabet, k=source.randrange(300))) for _ in range(count)]


# Without "quit", the UCI session ends at the end of its input, which comes
# once the last search has answered; the order of the output is the
# engine's alone.
UCI_LINES = [
    "uci",
    "setoption name OwnBook value false",
    "isready",
    "ucinewgame",
    "position startpos",
    "go depth 6",
    "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5",
    "go depth 5",
    f"position fen {KIWIPETE}",
    "go depth 4",
    "go nodes 30000",
    f"position fen {STALEMATED}",
    "go depth 3",
    f"position fen {MATE_IN_ONE}",
    "go mate 1",
    "position startpos moves e2e5",
    "position fen rnbqkbnr/pppppppp w",
    "setoption name Hash value 64",
    "frobnicate",
    *HOSTILE_LINES,
    "go depth 3",
]

XBOARD_LINES = [
    "xboard",
    "protover 2",
    "new",
    "force",
    "post",
    "sd 5",
    "go",
    "e7e5",
    "undo",
    "e7e9",
    "frobnicate",
    f"setboard {KIWIPETE}",
    "sd 4",
    "go",
    "setboard not a position",
    *HOSTILE_LINES,
    "new",
    "force",
    f"setboard {MATE_IN_ONE}",
    "go",
    "quit",
]

# Random bytes read as xboard commands, then a game that ends the session.
NOISE_LINES = ["xboard", *noise_lines(200, seed=21), "new", "force", f"setboard {MATE_IN_ONE}", "go", "quit"]

# Each session with the last line of its answer: the mate it ends with.
SESSIONS = [
    ("uci", UCI_LINES, "bestmove a1a8"),
    ("xboard", XBOARD_LINES, "1-0 {Black mated}"),
    ("noise", NOISE_LINES, "1-0 {Black mated}"),
]

UCI_INFO_CLOCK = re.compile(r"\b(nps|time) \d+")
# The largest table a build can give is its own: the WebAssembly module
# announces a smaller one than the native program.
HASH_MOST = re.compile(r"^(option name Hash type spin .* max )\d+$")
XBOARD_THINKING = re.compile(r"^(-?\d+ -?\d+ )\d+( \d+)")


def normalised(output):
    """The output's lines without their line ends and clock readings. Lines
    end at line feeds only: an echoed command may hold any other byte."""
    lines = []
    for line in output.decode("utf-8", "replace").removesuffix("\n").split("\n"):
        line = line.removesuffix("\r")
        if line.startswith("info ") and not line.startswith("info string "):
            line = UCI_INFO_CLOCK.sub(r"\1 -", line)
        elif line.startswith("option name Hash "):
            line = HASH_MOST.sub(r"\1-", line)
        else:
            line = XBOARD_THINKING.sub(r"\1-\2", line)
        lines.append(line)
    return lines


def session_output(command, lines, last_line):
    """The engine's output for the input lines, or an error message. The
    input stays open until the output's last line has come: a UCI engine
    takes the end of its input for the controller gone, and stops the search
    it is in, which would cut each build's last search at another node."""
    data = "".join(line + "\n" for line in lines).encode("latin-1")
    try:
        process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
    except OSError as error:
        return None, f"{shlex.join(command)}: {error}"
    output = bytearray()
    answered = threading.Event()

    def read():
        for line in process.stdout:
            output.extend(line)
            if normalised(line) == [last_line]:
                answered.set()
        answered.set()

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    with contextlib.suppress(BrokenPipeError):
        process.stdin.write(data)
        process.stdin.flush()
    answered.wait(SESSION_SECONDS)
    with contextlib.suppress(BrokenPipeError):
        process.stdin.close()
    try:
        process.wait(timeout=SESSION_SECONDS)
    except subprocess.TimeoutExpired as error:
        process.kill()
        process.wait()
        return None, f"{shlex.join(command)}: {error}"
    reader.join()
    if process.returncode != 0:
        return None, f"{shlex.join(command)}: exit status {process.returncode}"
    return normalised(bytes(output)), None


def compare(name, session, last_line, reference, other):
    reference_lines, error = session_output(reference, session, last_line)
    if error is None:
        other_lines, error = session_output(other, session, last_line)
    if error is not None:
        print(f"{name}: {error}")
        return False
    # Two sessions cut short alike would compare equal.
    if reference_lines[-1:] != [last_line]:
        print(f"{name}: the reference did not end with {last_line!r}:", *reference_lines, sep="\n  ")
        return False
    if reference_lines != other_lines:
        print(f"{name}: the outputs differ")
        sys.stdout.writelines(difflib.unified_diff(
            [line + "\n" for line in reference_lines], [line + "\n" for line in other_lines],
            fromfile=shlex.join(reference), tofile=shlex.join(other)))
        return False
    print(f"{name}: the same {len(reference_lines)} lines")
    return True


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
        return 2
    reference, other = shlex.split(argv[1]), shlex.split(argv[2])
    results = [compare(name, session, last_line, reference, other)
               for name, session, last_line in SESSIONS]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
