// A snapshot of everything make and unmake may touch, with a printer, for the
// tests and the fuzz targets that check a board is restored exactly. It needs
// no test framework, so the fuzz targets can share it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>

#include "board/board.h"

namespace kestrova {

using PieceSquares = std::array<int, PieceList::CAPACITY>;

// Everything make and unmake may touch. The piece lists are kept either in
// their order or sorted, since a capture taken back may reorder a list.
struct Snapshot {
    std::array<int, 64> color{};
    std::array<int, 64> piece{};
    int side = 0, xside = 0, castle = 0, ep = 0, fifty = 0, ply = 0, hply = 0;
    bool whiteCastled = false, blackCastled = false;
    std::uint64_t pawnKey = 0;
    std::array<int, 2> pieceMaterial{}, pieceSquareSum{};
    std::array<std::array<int, 6>, 2> counts{};
    std::array<std::array<PieceSquares, 6>, 2> squares{};

    bool operator==(const Snapshot&) const = default;
};

enum class ListOrder { Exact, AsSets };

inline Snapshot snapshotOf(const Board& board, ListOrder order) {
    Snapshot s;
    std::copy(std::begin(board.color), std::end(board.color), s.color.begin());
    std::copy(std::begin(board.piece), std::end(board.piece), s.piece.begin());
    s.side = board.side;
    s.xside = board.xside;
    s.castle = board.castle;
    s.ep = board.ep;
    s.fifty = board.fifty;
    s.ply = board.ply;
    s.hply = board.hply;
    s.whiteCastled = board.whiteCastled;
    s.blackCastled = board.blackCastled;
    s.pawnKey = board.pawnKey;
    std::copy(std::begin(board.pieceMaterial), std::end(board.pieceMaterial), s.pieceMaterial.begin());
    std::copy(std::begin(board.pieceSquareSum), std::end(board.pieceSquareSum), s.pieceSquareSum.begin());
    for (int colour : {WHITE, BLACK}) {
        for (int kind = PAWN; kind <= KING; ++kind) {
            const int count = board.pieceLists.countOf(colour, kind);
            s.counts[colour][kind] = count;
            PieceSquares& list = s.squares[colour][kind];
            for (int i = 0; i < count; ++i) list[i] = board.pieceLists.squareAt(colour, kind, i);
            if (order == ListOrder::AsSets) std::sort(list.begin(), list.begin() + count);
        }
    }
    return s;
}

// The squares rank by rank from a8 (white in capitals), then the state and
// the lists, so that a failed comparison shows where two boards differ.
inline void PrintTo(const Snapshot& s, std::ostream* out) {
    static constexpr char LETTERS[] = "pnbrqk";
    for (int sq = 0; sq < 64; ++sq) {
        const char letter = s.piece[sq] == EMPTY ? '.' : LETTERS[s.piece[sq]];
        *out << static_cast<char>(s.color[sq] == WHITE ? letter - 'a' + 'A' : letter) << (sq % 8 == 7 ? "/" : "");
    }
    *out << " side " << s.side << " castle " << s.castle << " ep " << s.ep << " fifty " << s.fifty << " ply " << s.ply
         << " hply " << s.hply << " castled " << s.whiteCastled << s.blackCastled << " pawn key " << s.pawnKey
         << " material " << s.pieceMaterial[WHITE] << "/" << s.pieceMaterial[BLACK] << " square sums "
         << s.pieceSquareSum[WHITE] << "/" << s.pieceSquareSum[BLACK] << " lists";
    for (int colour : {WHITE, BLACK})
        for (int kind = PAWN; kind <= KING; ++kind) {
            *out << " " << LETTERS[kind] << colour << ":";
            for (int i = 0; i < s.counts[colour][kind]; ++i) *out << s.squares[colour][kind][i] << ",";
        }
}

}  // namespace kestrova
