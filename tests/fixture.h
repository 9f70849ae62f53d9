// What the tests share: a board of their own, set up from Forsyth-Edwards
// text, game moves played by their text, a snapshot of everything make and
// unmake may touch, and names for the rows of parameterised tables.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "board/board.h"
#include "board/notation.h"

namespace kestrova {

// A board with a history table of its own, so that move scores one test
// leaves behind never reach the next. Both live on the heap (the board is
// large) and are used through the board, as a pointer to it would be.
class TestBoard {
public:
    TestBoard() : state(std::make_unique<State>()) {}

    Board& operator*() const { return state->board; }
    Board* operator->() const { return &state->board; }
    Board* get() const { return &state->board; }
    HistoryTable& historyScores() const { return state->history; }

private:
    struct State {
        HistoryTable history{};
        Board board{history};
    };
    std::unique_ptr<State> state;
};

// A new game, then the position of the text, as "setboard" sets one up.
inline TestBoard boardAt(std::string_view fen) {
    TestBoard board;
    board->newGame();
    EXPECT_TRUE(board->setBoard(fen)) << fen;
    return board;
}

// Plays a game move by its coordinate text from the current root, leaving the
// new root's moves generated, as the command loop does.
inline testing::AssertionResult playMove(Board& board, std::string_view text) {
    board.generateMoves();
    const int index = findMove(board, text);
    if (index < 0) return testing::AssertionFailure() << text << " is not among the generated moves";
    if (!board.playGameMove(board.moveStack[index])) return testing::AssertionFailure() << text << " is illegal";
    board.generateMoves();
    return testing::AssertionSuccess();
}

inline testing::AssertionResult playMoves(Board& board, std::initializer_list<std::string_view> texts) {
    for (std::string_view text : texts)
        if (testing::AssertionResult played = playMove(board, text); !played) return played;
    return testing::AssertionSuccess();
}

using PieceSquares = std::array<int, PieceList::CAPACITY>;

// Everything make and unmake may touch. The piece lists are kept either in
// their order or sorted, since a capture taken back may reorder a list.
struct Snapshot {
    std::array<int, 64> color{};
    std::array<int, 64> piece{};
    int side = 0, xside = 0, castle = 0, ep = 0, fifty = 0, ply = 0, hply = 0;
    bool whiteCastled = false, blackCastled = false;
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
         << " hply " << s.hply << " castled " << s.whiteCastled << s.blackCastled << " lists";
    for (int colour : {WHITE, BLACK})
        for (int kind = PAWN; kind <= KING; ++kind) {
            *out << " " << LETTERS[kind] << colour << ":";
            for (int i = 0; i < s.counts[colour][kind]; ++i) *out << s.squares[colour][kind][i] << ",";
        }
}

// Tables of cases live in each test file's unnamed namespace, and the
// printer googletest uses for a case is found only in the namespace of the
// case's own type. Declared here in the same unnamed namespace (which is one
// per file and per enclosing namespace, whichever header opens it), it
// reaches every table: a failing row prints as its name, not as raw bytes.
namespace {

template <class Case>
    requires requires(const Case& row) { row.name; }
void PrintTo(const Case& row, std::ostream* out) {
    *out << row.name;
}

// A row's name as the name of its test.
template <class Case>
std::string rowName(const testing::TestParamInfo<Case>& row) {
    return row.param.name;
}

}  // namespace

}  // namespace kestrova
