"""Reads what a match left in its directory and tells how it went.

Each xboard instance works in its own directory jobN, where it keeps the games
(games.pgn), its debug log (xboard.log), its exit status (xboard.status) and
the launchers' records of how each engine ended (engines.txt). Kestrova is
xboard's first engine and plays white in the odd rounds of every instance.
"""

import re
from dataclasses import dataclass
from pathlib import Path

import elo

RESULTS = ("1-0", "0-1", "1/2-1/2")
# The comment that xboard writes just before the result says how a game ended.
FINAL_COMMENT = re.compile(r"\{([^{}]*)\}[ ]*(?:1-0|0-1|1/2-1/2|\*)[ ]*$")
TAG = re.compile(r'^\[[A-Za-z]+ "(.*)"\][ \r]*$')
# Kestrova not recognising a move that xboard passed on from the opponent.
# (Rejecting one as illegal already loses the game as a false claim.)
UNKNOWN_MOVE_REPLY = re.compile(r"^[0-9]+ <first : Unknown command: [a-h][1-8][a-h][1-8][qrbn]?$")
# A result claim or an illegal-move reply in the debug log, and xboard's
# verdict that a claim was false.
CLAIM = re.compile(r"^[0-9]+ <(first |second): ((1-0|0-1|1/2-1/2) |Illegal move)")
FALSE_CLAIM_VERDICT = re.compile(r"^GE\([0-9]+, False ")


@dataclass
class Game:
    job: str
    round: str
    white: str
    black: str
    result: str
    comment: str
    side: str = ""
    outcome: str = ""
    cause: str = ""

    def row(self):
        fields = (self.job, self.round, self.white, self.black, self.result, self.comment)
        return "\t".join(fields + (self.side, self.outcome, self.cause))


def job_dirs(match_dir):
    """The instances' directories, in the order the shell would list them."""
    return sorted(path for path in Path(match_dir).glob("job*") if path.is_dir())


def read_lines(path):
    """A file's lines without their line feeds; nothing for a missing file."""
    try:
        return path.read_bytes().decode("utf-8", errors="replace").split("\n")
    except OSError:
        return []


def tag_value(line):
    match = TAG.match(line)
    return match.group(1) if match else ""


def games_in_pgn(job, lines):
    games, tags, moves = [], None, []

    def flush():
        if tags is None:
            return
        match = FINAL_COMMENT.search(" " + " ".join(moves))
        comment = match.group(1) if match else ""
        games.append(Game(job, tags["Round"], tags["White"], tags["Black"], tags["Result"], comment))

    for line in lines:
        line = line.rstrip("\r")
        if line.startswith("[Event "):
            flush()
            tags, moves = {"Round": "", "White": "", "Black": "", "Result": "*"}, []
        elif line.startswith("["):
            name = line[1:].split(" ", 1)[0]
            if tags is not None and name in tags:
                tags[name] = tag_value(line)
        else:
            moves.append(line)
    flush()
    return games


def read_games(match_dir):
    """Every finished game of every instance, classified."""
    games = []
    for job_dir in job_dirs(match_dir):
        games += games_in_pgn(job_dir.name, read_lines(job_dir / "games.pgn"))
    for game in games:
        classify(game)
    return games


def round_number(text):
    return int(text) if text.isdigit() else 0


def classify(game):
    """Kestrova's side, the outcome for it and the cause of the end."""
    game.side = "white" if round_number(game.round) % 2 == 1 else "black"
    won, lost = ("1-0", "0-1") if game.side == "white" else ("0-1", "1-0")
    if game.result == won:
        game.outcome = "win"
    elif game.result == lost:
        game.outcome = "loss"
    elif game.result == "1/2-1/2":
        game.outcome = "draw"
    else:
        game.outcome = "unfinished"
    comment = game.comment
    if "wins on time" in comment:
        game.cause = "time"
    elif re.search(r"[Ff]orfeit due to invalid move|[Ii]llegal move", comment):
        game.cause = "illegal"
    # A false claim loses, or draws when the other side has a bare king; who
    # claimed is read from the debug log (false_claims).
    elif re.search(r"[Ff]alse .*claim|but bare king", comment):
        game.cause = "false-claim"
    # xboard adjudicates a real mate as soon as the mating move is made, so a
    # game that ends on Kestrova's own "... mated" line is one it gave up by
    # claiming a mate that was not on the board.
    elif game.outcome == "loss" and re.fullmatch(r"(White|Black) mated", comment):
        game.cause = "false-mate"
    else:
        game.cause = "normal"


@dataclass
class EngineEnd:
    role: str
    pid: str
    status: int
    terminated: bool

    def is_crash(self):
        # Death by the SIGTERM that xboard sent with "quit" is a normal end.
        return self.status != 0 and not (self.terminated and self.status == 128 + 15)

    def describe(self):
        signal = f" (signal {self.status - 128})" if self.status > 128 else ""
        when = "after xboard ended the game" if self.terminated else "during the game"
        return f"{self.role} pid {self.pid} exit status {self.status}{signal} {when}"


def engine_records(job_dir):
    """The launchers' lines, split into fields."""
    return [line.split() for line in read_lines(job_dir / "engines.txt") if line.strip()]


def engine_ends(match_dir):
    ends = []
    for job_dir in job_dirs(match_dir):
        for fields in engine_records(job_dir):
            if fields[0] == "end" and len(fields) == 5 and fields[3].isdigit():
                ends.append(EngineEnd(fields[1], fields[2], int(fields[3]), fields[4] == "1"))
    return ends


def running_engines(job_dir):
    """The process ids of engines, and of their launchers, that were started
    and never recorded an end."""
    alive = {}
    for fields in engine_records(job_dir):
        if fields[0] == "start" and len(fields) == 4:
            alive[fields[2]] = fields[3]
        elif fields[0] == "end" and len(fields) >= 3:
            alive.pop(fields[2], None)
    return [int(pid) for pair in alive.items() for pid in pair if pid.isdigit()]


def debug_log_lines(match_dir):
    for job_dir in job_dirs(match_dir):
        yield from read_lines(job_dir / "xboard.log")


def false_claims(match_dir):
    """The claims that xboard found false, each as "claimer: claim line", the
    claim being the last result line or illegal-move reply before the verdict."""
    claims = []
    for job_dir in job_dirs(match_dir):
        claimer, claim = None, ""
        for line in read_lines(job_dir / "xboard.log"):
            match = CLAIM.match(line)
            if match:
                claimer = "kestrova" if match.group(1) == "first " else "opponent"
                claim = line
            elif FALSE_CLAIM_VERDICT.match(line) and claimer:
                claims.append((claimer, claim))
    return claims


def lowest_clock(match_dir):
    """The least time that xboard's clock showed Kestrova when it was about to
    move ("time" is sent in centiseconds before each of its moves): how near it
    came to losing on time."""
    lowest = None
    for line in debug_log_lines(match_dir):
        fields = line.split()
        if len(fields) >= 5 and fields[1] == ">first" and fields[3] == "time":
            try:
                centiseconds = float(fields[4])
            except ValueError:
                continue
            lowest = centiseconds if lowest is None else min(lowest, centiseconds)
    return "none" if lowest is None else f"{lowest / 100:.2f} s"


@dataclass
class MatchSettings:
    """What the match was started with, for the report's headline."""

    opponent: str
    games: int
    moves: int
    time: str
    jobs: int
    ponder: bool = False


def tally(games):
    """Kestrova's wins, draws and losses."""
    return tuple(sum(game.outcome == outcome for game in games) for outcome in ("win", "draw", "loss"))


def count(games, outcome, cause):
    return sum(game.outcome == outcome and game.cause == cause for game in games)


def write_lines(path, lines):
    path.write_text("".join(line + "\n" for line in lines), encoding="utf-8")


def report(match_dir, settings):
    """Prints the summary, and the details when the match failed; True when
    every game ended properly and Kestrova lost none on time, by an illegal
    move, by a crash or by a protocol error."""
    match_dir = Path(match_dir)
    games = read_games(match_dir)
    crashes = [end for end in engine_ends(match_dir) if end.is_crash()]
    claims = false_claims(match_dir)
    protocol_errors = [line for line in debug_log_lines(match_dir) if UNKNOWN_MOVE_REPLY.match(line)]
    protocol_errors += [f"{claimer}: {claim}" for claimer, claim in claims if claimer == "kestrova"]
    write_lines(match_dir / "games.tsv", [game.row() for game in games])
    write_lines(match_dir / "crashes.txt", [end.describe() for end in crashes])
    write_lines(match_dir / "protocol.txt", protocol_errors)

    wins, draws, losses = tally(games)
    unfinished = sum(game.outcome == "unfinished" for game in games)
    k_time, k_illegal, k_false_mate = (count(games, "loss", cause) for cause in ("time", "illegal", "false-mate"))
    o_time, o_illegal = (count(games, "win", cause) for cause in ("time", "illegal"))
    k_crashes = sum(end.role == "kestrova" for end in crashes)
    o_crashes = sum(end.role == "opponent" for end in crashes)
    o_claims = sum(claimer == "opponent" for claimer, _ in claims)
    sigints = sum(line == "Interrupting first" for line in debug_log_lines(match_dir))

    print(
        f"Kestrova vs {settings.opponent}: {len(games)} of {settings.games} games at {settings.moves} moves"
        f" in {settings.time} ({settings.jobs} xboard instance(s){', pondering' if settings.ponder else ''})"
    )
    print(f"  wins {wins}  draws {draws}  losses {losses}  unfinished {unfinished}")
    print(f"  {elo.describe(wins, draws, losses)}")
    print(
        f"  Kestrova: time forfeits {k_time}  illegal moves {k_illegal}  crashes {k_crashes}"
        f"  protocol errors {k_false_mate + len(protocol_errors)}"
    )
    print(
        f"  opponent: time forfeits {o_time}  illegal moves {o_illegal}  crashes {o_crashes}"
        f"  false claims {o_claims}"
    )
    print(f"  SIGINTs sent to Kestrova by xboard: {sigints}; its lowest clock before a move: {lowest_clock(match_dir)}")
    print(f"  games, debug logs and engine records: {match_dir}")

    complete = len(games) == settings.games and unfinished == 0
    clean = k_time + k_illegal + k_false_mate + k_crashes + len(protocol_errors) == 0
    if not (complete and clean):
        print_failure(match_dir, games, crashes, protocol_errors)
    return complete and clean


def print_failure(match_dir, games, crashes, protocol_errors):
    """Everything needed to see what went wrong without opening the logs."""
    print(
        "FAILED. How each game ended"
        " (instance, round, white, black, result, comment, Kestrova's side, outcome, cause):"
    )
    for game in games:
        print("  " + game.row())
    if crashes:
        print("Engine crashes:")
        for end in crashes:
            print("  " + end.describe())
    if protocol_errors:
        print("Kestrova's protocol errors:")
        for line in protocol_errors:
            print("  " + line)
    for job_dir in job_dirs(match_dir):
        status = (read_lines(job_dir / "xboard.status") + [""])[0].strip() or "none"
        if status != "0":
            print(f"xboard in {job_dir} ended with status {status} (124: stopped by the time limit)")
        print(f"xboard debug log: {job_dir}/xboard.log")
