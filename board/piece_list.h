// Per colour and piece kind, the squares the pieces stand on, so that the
// generators, the attack test and the evaluation visit only occupied squares.
//
// The order of a list is behaviour, not detail: generation visits pieces in
// list order. A rebuild lists squares in ascending order, add appends, remove
// moves the last entry into the vacated slot, relocate keeps the slot.
#pragma once

#include "board/types.h"

namespace kestrova {

struct PieceList {
    // At most ten of a kind can stand on the board (two knights, bishops or
    // rooks plus eight promoted pawns); a list holds sixteen so that finding
    // an entry takes a shift rather than a multiplication.
    static constexpr int CAPACITY = 16;

    int squares[2][6][CAPACITY] = {};
    int counts[2][6] = {};
    // Where each listed square stands in its list, so that a move finds its
    // entry without a search. Entries of unlisted squares are stale.
    int indexOf[64] = {};

    void rebuild(const int (&color)[64], const int (&piece)[64]) {
        for (auto& colourCounts : counts)
            for (int& count : colourCounts) count = 0;
        for (int sq = 0; sq < 64; ++sq)
            if (piece[sq] != EMPTY) add(color[sq], piece[sq], sq);
    }

    void add(int colour, int kind, int square) {
        int& count = counts[colour][kind];
        squares[colour][kind][count] = square;
        indexOf[square] = count++;
    }

    // The last entry fills the vacated slot; a square not listed is ignored.
    void remove(int colour, int kind, int square) {
        int* list = squares[colour][kind];
        int& count = counts[colour][kind];
        const int index = indexOf[square];
        if (index >= count || list[index] != square) return;
        const int last = list[--count];
        list[index] = last;
        indexOf[last] = index;
    }

    // The moved piece keeps its slot. The old square must be listed, as make
    // and unmake know theirs to be: nothing is checked on this hot path.
    void relocate(int colour, int kind, int oldSquare, int newSquare) {
        const int index = indexOf[oldSquare];
        squares[colour][kind][index] = newSquare;
        indexOf[newSquare] = index;
    }

    // What removing a listed square and adding it again does to the order.
    void moveToEnd(int colour, int kind, int square) {
        remove(colour, kind, square);
        add(colour, kind, square);
    }

    int squareAt(int colour, int kind, int index) const { return squares[colour][kind][index]; }
    int countOf(int colour, int kind) const { return counts[colour][kind]; }
    int kingSquare(int colour) const { return squares[colour][KING][0]; }
};

}  // namespace kestrova
