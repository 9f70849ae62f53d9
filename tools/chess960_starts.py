#!/usr/bin/env python3
"""Writes the 960 start positions of Chess960 as an EPD file, one a line in
the order of their standard numbers (0 to 959; 518 is the standard start), for
matches and tests that play the variant. The castling field is KQkq, which
names the outermost rook on each side of the king: at the start the only one.

  tools/chess960_starts.py [OUTPUT]      (standard output when none is given)
"""

import sys

# Where the two knights go among the five squares left once the bishops and
# the queen stand, by the number's last digit.
KNIGHT_PLACES = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)]


def back_rank(number):
    """White's first rank of start number `number`, a to h, as piece letters."""
    rank = [None] * 8
    number, light = divmod(number, 4)
    rank[2 * light + 1] = "B"
    number, dark = divmod(number, 4)
    rank[2 * dark] = "B"
    number, queen = divmod(number, 6)
    rank[[f for f in range(8) if rank[f] is None][queen]] = "Q"
    free = [f for f in range(8) if rank[f] is None]
    for place in KNIGHT_PLACES[number]:
        rank[free[place]] = "N"
    # The three squares left hold rook, king, rook in that order.
    for file, letter in zip([f for f in range(8) if rank[f] is None], "RKR"):
        rank[file] = letter
    return "".join(rank)


def start_position(number):
    white = back_rank(number)
    return f"{white.lower()}/pppppppp/8/8/8/8/PPPPPPPP/{white} w KQkq -"


def main():
    lines = [f'{start_position(n)} id "chess960 {n}";\n' for n in range(960)]
    if len(sys.argv) > 1:
        with open(sys.argv[1], "w") as out:
            out.writelines(lines)
    else:
        sys.stdout.writelines(lines)


if __name__ == "__main__":
    main()
