#!/usr/bin/env python3
"""What xboard starts in place of an engine during a match.

The match tool copies this file into the match directory as launch-ROLE, with
the engine's command line beside it in launch-ROLE.command (JSON). The
launcher runs the engine as its child and passes on xboard's SIGINT (sent
before each move the engine is given) and SIGTERM (sent with "quit" at the end
of every game), so the engine sees exactly the signals it would see without
the launcher. It records in its working directory, which xboard sets to the
instance's directory, how the engine ended: exit status 0, or death by
SIGTERM after xboard sent it, is a normal end; anything else is a crash.
"""

import json
import os
import signal
import subprocess
import sys

RECORD_FILE = "engines.txt"
child = None
terminated = False


def pass_on(signum, _frame):
    global terminated
    if signum == signal.SIGTERM:
        terminated = True
    if child is not None:
        child.send_signal(signum)


def record(*fields):
    try:
        with open(RECORD_FILE, "a", encoding="utf-8") as log:
            print(*fields, file=log)
    except OSError:
        pass


def exit_status(returncode):
    """The shell's convention: 128 plus the signal for an engine killed by one."""
    return 128 - returncode if returncode < 0 else returncode


def main():
    global child
    # A SIGINT must never end the launcher itself. A signal that comes before
    # the engine exists is not passed on.
    signal.signal(signal.SIGINT, pass_on)
    signal.signal(signal.SIGTERM, pass_on)
    launcher = os.path.abspath(sys.argv[0])
    role = os.path.basename(launcher).removeprefix("launch-")
    with open(launcher + ".command", encoding="utf-8") as command_file:
        command = json.load(command_file)
    with open(role + ".stderr", "ab") as stderr:
        try:
            # The engine gets the default signal dispositions back, SIGPIPE
            # included, which Python itself ignores.
            child = subprocess.Popen(command, stderr=stderr, restore_signals=True)
        except OSError as error:
            stderr.write(f"cannot start {command[0]}: {error}\n".encode())
            # Recorded like an engine that died at once, so the report names it.
            record("start", role, "-", os.getpid())
            record("end", role, "-", 127, int(terminated))
            return 0
    record("start", role, child.pid, os.getpid())
    returncode = child.wait()
    record("end", role, child.pid, exit_status(returncode), int(terminated))
    return 0


if __name__ == "__main__":
    sys.exit(main())
