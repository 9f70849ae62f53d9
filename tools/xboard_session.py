"""Talking to one xboard engine line by line, with deadlines, and setting up a
position for engines that lack "setboard".

Every line that goes either way is kept in a transcript: "> " for what the
engine was sent, "< " for what it printed.
"""

import os
import selectors
import subprocess
import time

# How long an engine may linger after "quit" before it is ended.
QUIT_WAIT_SECONDS = 5


class EngineSession:
    """An engine process with its input and output on pipes. It is killed at
    the latest `limit` seconds after it was started."""

    def __init__(self, command, run_dir, limit, transcript_path):
        self.process = subprocess.Popen(
            command, cwd=run_dir, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT
        )
        self.hard_deadline = time.monotonic() + limit
        self.transcript = open(transcript_path, "w", encoding="utf-8")
        self.pending = b""
        self.ended = False
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.process.stdout, selectors.EVENT_READ)

    def send(self, *lines):
        for line in lines:
            self.transcript.write(f"> {line}\n")
            try:
                self.process.stdin.write(f"{line}\n".encode())
                self.process.stdin.flush()
            except (BrokenPipeError, ValueError):
                pass

    def read_line(self, deadline):
        """The engine's next line without its line end, or None at the
        deadline (seconds on the monotonic clock) or at the end of its output."""
        deadline = min(deadline, self.hard_deadline)
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if self.ended or left <= 0 or not self.selector.select(left):
                return None
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if chunk:
                self.pending += chunk
            elif self.pending:
                # The last line, cut short by the end of the output.
                self.ended = True
                self.pending += b"\n"
            else:
                self.ended = True
                return None
        raw, self.pending = self.pending.split(b"\n", 1)
        line = raw.decode("utf-8", errors="replace").removesuffix("\r")
        self.transcript.write(f"< {line}\n")
        return line

    def stop(self):
        """Says goodbye, keeps whatever the engine still prints, and ends it if
        it lingers."""
        self.send("quit")
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass
        deadline = time.monotonic() + QUIT_WAIT_SECONDS
        while self.read_line(deadline) is not None:
            pass
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=QUIT_WAIT_SECONDS)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.selector.close()
        self.process.stdout.close()
        self.transcript.close()


def expand_placement(placement):
    """The 64 squares of a FEN's placement field, a8 first and h1 last, one
    character each, with "." for an empty square."""
    return "".join("." * int(char) if char in "12345678" else char for char in placement.replace("/", ""))


def square_name(index):
    return "abcdefgh"[index % 8] + str(8 - index // 8)


def castling_implied_by_placement(squares):
    """The castling rights that edit mode grants: every king and rook still on
    its starting square is taken to be unmoved."""
    rights = ""
    for right, king_square, king, rook_square, rook in (
        ("K", 60, "K", 63, "R"),
        ("Q", 60, "K", 56, "R"),
        ("k", 4, "k", 7, "r"),
        ("q", 4, "k", 0, "r"),
    ):
        if squares[king_square] == king and squares[rook_square] == rook:
            rights += right
    return rights or "-"


def edit_can_express(fen):
    """Edit mode, the protocol's way to set a position for an engine without
    "setboard", has no side to move, no castling field and no en-passant
    square: after "new" and "force" White is to move, and the castling rights
    are those the placement implies. A FEN that says otherwise cannot be sent."""
    fields = fen.split() + ["", "", "", ""]
    placement, side, castling, en_passant = fields[:4]
    squares = expand_placement(placement)
    return (
        len(squares) == 64
        and side == "w"
        and en_passant == "-"
        and castling == castling_implied_by_placement(squares)
    )


def edit_commands(fen):
    """The edit-mode commands for a FEN's placement: "#" clears the board,
    White's men come first, "c" turns to Black, whose men are also named in
    capitals."""
    squares = expand_placement(fen.split()[0])
    commands = ["edit", "#"]
    for colour_is_white in (True, False):
        if not colour_is_white:
            commands.append("c")
        for index, piece in enumerate(squares):
            if piece != "." and piece.isupper() == colour_is_white:
                commands.append(piece.upper() + square_name(index))
    commands.append(".")
    return commands
