#!/usr/bin/env python3
"""Fits the model behind UCI_ShowWDL: the chances of a win, a draw and a loss
that go with a score the engine reports, given the material left.

  tools/fit_wdl.py positions PGN... > POSITIONS      (needs python-chess)
  tools/fit_wdl.py fit [POSITIONS]                  (the standard library only)

`positions` replays self-play games whose move comments carry the engine's
score as cutechess-cli writes it ("+0.35/9 0.12s": pawns from the mover's
side, or "+M5" for a mate) and writes one row per scored move: the ply, the
material on the board before the move, the score in centipawns and how the
game ended for the mover (1 won, 0 drawn, -1 lost). Mate scores and moves
without a score are left out. A name ending in .xz is written compressed.

`fit` reads such rows (by default tools/wdl_positions.tsv.xz, made from the
games described in tools/wdl_games.txt) and finds by maximum likelihood

  P(win  | s, m) = 1 / (1 + exp((a(m) - s) / b(m)))
  P(loss | s, m) = 1 / (1 + exp((a(m) + s) / b(m)))
  P(draw | s, m) = 1 - P(win) - P(loss)

with a and b cubic polynomials in x = m / 58, m the material clamped into
the range the games fill. It fits the same form in the move number for
comparison and a constant a and b as the baseline, then prints each model's
log-likelihood and Brier score, predicted against observed outcomes by
score, and the constants for search/wdl.h.
"""

import argparse
import lzma
import math
import re
import sys
from collections import Counter
from pathlib import Path

TOOLS_DIR = Path(__file__).resolve().parent
DEFAULT_POSITIONS = TOOLS_DIR / "wdl_positions.tsv.xz"

# Material in pawns: a pawn 1, a knight or a bishop 3, a rook 5, a queen 9;
# 78 is the full board. The engine counts it the same way (search/wdl.h).
PIECE_PAWNS = {"P": 1, "N": 3, "B": 3, "R": 5, "Q": 9, "K": 0}
MATERIAL_SCALE = 58
FULL_MATERIAL = 78
# Bare kings end a game at once, so no position has less material than this;
# they count as this much.
LEAST_MATERIAL = 1
# Moves beyond this count as this one for the model in the move number.
MOVE_SCALE = 32
LAST_MOVE = 120
# Scores beyond this settle the game so surely that they say nothing of the
# curves' shape, and a rare fortress far out would pull them flat.
FITTED_SCORE = 1000

SCORE_COMMENT = re.compile(r"^([+-]?)(M?)(\d+(?:\.\d+)?)/\d+")
RESULT_FOR_WHITE = {"1-0": 1, "0-1": -1, "1/2-1/2": 0}


def material_of(board):
    return sum(PIECE_PAWNS[piece.symbol().upper()] for piece in board.piece_map().values())


def centipawns(comment):
    """The score a move comment gives, None for a mate or no score."""
    found = SCORE_COMMENT.match(comment.strip())
    if found is None or found.group(2):
        return None
    value = round(float(found.group(3)) * 100)
    return -value if found.group(1) == "-" else value


def game_positions(game):
    """(ply, material, score, outcome for the mover) per scored move."""
    result = RESULT_FOR_WHITE.get(game.headers.get("Result"))
    if result is None:
        return
    board = game.board()
    for node in game.mainline():
        score = centipawns(" ".join(node.comments))
        if score is not None:
            mover_sign = 1 if board.turn else -1
            yield board.ply(), material_of(board), score, result * mover_sign
        board.push(node.move)


def write_positions(pgn_paths, out):
    import chess.pgn  # python-chess: PYTHONPATH=/work/ext/python-chess

    out.write("# ply material score outcome: one scored move of a self-play game per row\n")
    games = 0
    for path in pgn_paths:
        with open(path, encoding="utf-8") as pgn:
            while (game := chess.pgn.read_game(pgn)) is not None:
                games += 1
                for row in game_positions(game):
                    out.write("%d %d %d %d\n" % row)
    sys.stderr.write(f"{games} games\n")


def open_text(path, mode):
    return lzma.open(path, mode + "t", encoding="utf-8") if str(path).endswith(".xz") else open(path, mode, encoding="utf-8")


# The fit itself works on cells: all positions with the same model input and
# score, with their counts of wins, draws and losses.


def read_cells(path, variable):
    """Cells {(x, score): [wins, draws, losses]} for x from the material or
    the move number; positions with a score beyond FITTED_SCORE left out."""
    cells = {}
    with open_text(path, "r") as rows:
        for line in rows:
            if line.startswith("#"):
                continue
            ply, material, score, outcome = map(int, line.split())
            if abs(score) > FITTED_SCORE:
                continue
            key = (variable(ply, material), score)
            cells.setdefault(key, [0, 0, 0])[1 - outcome] += 1
    return cells


def by_material(_ply, material):
    return min(max(material, LEAST_MATERIAL), FULL_MATERIAL) / MATERIAL_SCALE


def by_move(ply, _material):
    return min(ply // 2 + 1, LAST_MOVE) / MOVE_SCALE


def cubic(coefficients, x):
    c3, c2, c1, c0 = coefficients
    return ((c3 * x + c2) * x + c1) * x + c0


def sigmoid(u):
    return 1 / (1 + math.exp(-u)) if u >= 0 else math.exp(u) / (1 + math.exp(u))


def outcome_chances(a, b, score):
    win = sigmoid((score - a) / b)
    loss = sigmoid((-score - a) / b)
    return win, 1 - win - loss, loss


# The smallest chance a position is given, so that a model that calls a
# result impossible costs much but stays finite.
FLOOR = 1e-12


def likelihood(parameters, cells, degree):
    """The mean log-likelihood per position and its gradient in the
    parameters: a's coefficients then b's, each highest power first."""
    count = len(parameters) // 2
    total = 0.0
    positions = 0
    gradient = [0.0] * len(parameters)
    for (x, score), (wins, draws, losses) in cells.items():
        a = cubic(parameters[:count], x) if degree else parameters[0]
        b = cubic(parameters[count:], x) if degree else parameters[1]
        if b <= 1:
            return -math.inf, gradient
        u_win, u_loss = (score - a) / b, (-score - a) / b
        win, loss = sigmoid(u_win), sigmoid(u_loss)
        draw = max(1 - win - loss, FLOOR)
        win, loss = max(win, FLOOR), max(loss, FLOOR)
        total += wins * math.log(win) + draws * math.log(draw) + losses * math.log(loss)
        positions += wins + draws + losses
        # d(u)/da = -1/b and d(u)/db = -u/b for either curve.
        slope_win, slope_loss = win * (1 - win), loss * (1 - loss)
        d_win_da, d_loss_da = -slope_win / b, -slope_loss / b
        d_win_db, d_loss_db = -slope_win * u_win / b, -slope_loss * u_loss / b
        d_a = wins * d_win_da / win + losses * d_loss_da / loss - draws * (d_win_da + d_loss_da) / draw
        d_b = wins * d_win_db / win + losses * d_loss_db / loss - draws * (d_win_db + d_loss_db) / draw
        powers = (x**3, x**2, x, 1.0) if degree else (1.0,)
        for k, power in enumerate(powers):
            gradient[k] += d_a * power
            gradient[count + k] += d_b * power
    return total / positions, [g / positions for g in gradient]


def maximise(parameters, cells, degree, rounds=400):
    """BFGS on the mean log-likelihood with a backtracking line search."""
    n = len(parameters)
    inverse = [[1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
    fresh = True
    value, gradient = likelihood(parameters, cells, degree)
    for _ in range(rounds):
        step = [sum(inverse[i][j] * gradient[j] for j in range(n)) for i in range(n)]
        slope = sum(s * g for s, g in zip(step, gradient))
        if slope <= 0:  # the estimate lost its way: start it again
            inverse = [[1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
            step, slope, fresh = gradient[:], sum(g * g for g in gradient), True
        length = 1.0
        while True:
            trial = [p + length * s for p, s in zip(parameters, step)]
            trial_value, trial_gradient = likelihood(trial, cells, degree)
            if trial_value >= value + 1e-4 * length * slope or length < 1e-12:
                break
            length /= 2
        moved = [t - p for t, p in zip(trial, parameters)]
        change = [-(t - g) for t, g in zip(trial_gradient, gradient)]  # of the negated gradient
        parameters, gradient = trial, trial_gradient
        gained = trial_value - value
        value = trial_value
        if length < 1e-12 or (0 <= gained < 1e-13 and max(map(abs, gradient)) < 1e-9):
            break
        curvature = sum(m * c for m, c in zip(moved, change))
        if curvature > 1e-18:
            if fresh:  # size the first estimate to the curvature just seen
                scale = curvature / sum(c * c for c in change)
                inverse = [[scale if i == j else 0.0 for j in range(n)] for i in range(n)]
                fresh = False
            h_change = [sum(inverse[i][j] * change[j] for j in range(n)) for i in range(n)]
            weight = (curvature + sum(c * h for c, h in zip(change, h_change))) / curvature**2
            for i in range(n):
                for j in range(n):
                    inverse[i][j] += (
                        weight * moved[i] * moved[j] - (h_change[i] * moved[j] + moved[i] * h_change[j]) / curvature
                    )
    return parameters, value


def fit(cells, degree):
    """A constant a and b (degree 0), or cubics started from the constants."""
    constant, value = maximise([100.0, 100.0], cells, 0)
    if not degree:
        return constant, value
    return maximise([0.0, 0.0, 0.0, constant[0], 0.0, 0.0, 0.0, constant[1]], cells, 3)


def model_chances(parameters, degree, x, score):
    count = len(parameters) // 2
    a = cubic(parameters[:count], x) if degree else parameters[0]
    b = cubic(parameters[count:], x) if degree else parameters[1]
    return outcome_chances(a, b, score)


def brier(parameters, degree, cells):
    total = positions = 0
    for (x, score), counts in cells.items():
        chances = model_chances(parameters, degree, x, score)
        for observed, count in enumerate(counts):
            if count:
                total += count * sum((p - (k == observed)) ** 2 for k, p in enumerate(chances))
                positions += count
    return total / positions


SCORE_BUCKETS = (-1000, -400, -250, -150, -100, -60, -30, -10, 11, 31, 61, 101, 151, 251, 401, 1001)


def bucket_table(parameters, degree, cells):
    """Mean predicted and observed win, draw and loss per score bucket."""
    rows = []
    for low, high in zip(SCORE_BUCKETS, SCORE_BUCKETS[1:]):
        predicted, observed, positions = [0.0] * 3, [0] * 3, 0
        for (x, score), counts in cells.items():
            if low <= score < high:
                n = sum(counts)
                for k, p in enumerate(model_chances(parameters, degree, x, score)):
                    predicted[k] += n * p
                    observed[k] += counts[k]
                positions += n
        if positions:
            rows.append((low, high - 1, positions, [p / positions for p in predicted], [o / positions for o in observed]))
    return rows


MATERIAL_BUCKETS = (0, 7, 13, 19, 26, 34, 43, 53, 63, 71, 78, 200)


def material_table(parameters, cells):
    """Mean predicted and observed win, draw and loss per band of material,
    over the positions scored within 100 of level, where the material
    matters most."""
    rows = []
    for low, high in zip(MATERIAL_BUCKETS, MATERIAL_BUCKETS[1:]):
        predicted, observed, positions = [0.0] * 3, [0] * 3, 0
        for (x, score), counts in cells.items():
            if low <= round(x * MATERIAL_SCALE) < high and abs(score) <= 100:
                n = sum(counts)
                for k, p in enumerate(model_chances(parameters, 3, x, score)):
                    predicted[k] += n * p
                    observed[k] += counts[k]
                positions += n
        if positions:
            rows.append((low, min(high - 1, FULL_MATERIAL), positions, [p / positions for p in predicted],
                         [o / positions for o in observed]))
    return rows


def shown(triple):
    return " ".join(f"{100 * v:5.1f}" for v in triple)


def report(path):
    material_cells = read_cells(path, by_material)
    move_cells = read_cells(path, by_move)
    positions = sum(sum(c) for c in material_cells.values())
    totals = [sum(c[k] for c in material_cells.values()) for k in range(3)]
    print(f"{positions} positions with |score| <= {FITTED_SCORE}: "
          f"won {totals[0]}, drawn {totals[1]}, lost {totals[2]} by the mover")
    models = []
    for name, cells, degree in (
        ("constant a, b", material_cells, 0),
        ("cubic in the move number", move_cells, 3),
        ("cubic in the material", material_cells, 3),
    ):
        parameters, value = fit(cells, degree)
        models.append((name, cells, degree, parameters))
        print(f"{name:26} log-likelihood {value:.5f} per position ({value * positions:.0f} in all), "
              f"Brier {brier(parameters, degree, cells):.5f}")
    name, cells, degree, parameters = models[-1]
    print(f"\nPredicted against observed, {name} (win/draw/loss in per cent):")
    print("   score         positions   predicted            observed")
    for low, high, n, predicted, observed in bucket_table(parameters, degree, cells):
        print(f"  {low:+5d} to {high:+5d} {n:9d}   {shown(predicted)}    {shown(observed)}")
    print(f"\nThe same by material, scores from -100 to +100:")
    print("   material      positions   predicted            observed")
    for low, high, n, predicted, observed in material_table(parameters, cells):
        print(f"  {low:3d} to {high:3d}     {n:9d}   {shown(predicted)}    {shown(observed)}")
    print("\nFor search/wdl.h (x = clamp(material, %d, %d) / %d):" % (LEAST_MATERIAL, FULL_MATERIAL, MATERIAL_SCALE))
    print("  a:", ", ".join(f"{c:.3f}" for c in parameters[:4]))
    print("  b:", ", ".join(f"{c:.3f}" for c in parameters[4:]))
    for material in (LEAST_MATERIAL, 20, 30, 40, 50, 60, 70, FULL_MATERIAL):
        x = material / MATERIAL_SCALE
        print(f"  material {material:2d}: a = {cubic(parameters[:4], x):7.1f}, b = {cubic(parameters[4:], x):6.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    positions = commands.add_parser("positions", help="rows of scored positions from PGN games")
    positions.add_argument("pgn", nargs="+")
    positions.add_argument("-o", "--output", help="file to write (.xz compressed); standard output without")
    fitting = commands.add_parser("fit", help="fit the model to rows of positions")
    fitting.add_argument("positions", nargs="?", default=DEFAULT_POSITIONS)
    arguments = parser.parse_args()
    if arguments.command == "positions":
        if arguments.output:
            with open_text(arguments.output, "w") as out:
                write_positions(arguments.pgn, out)
        else:
            write_positions(arguments.pgn, sys.stdout)
    else:
        report(arguments.positions)


if __name__ == "__main__":
    main()
