// What the tests share: a board of their own, set up from Forsyth-Edwards
// text, game moves played by their text, a searcher with its board, the
// squares of a piece list, the snapshot of tests/snapshot.h, and names for the
// rows of parameterised tables.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/notation.h"
#include "driver/engine.h"
#include "driver/xboard_report.h"
#include "search/search.h"
#include "tests/snapshot.h"
#include "tests/engine_door.h"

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

// The book's remarks, a line each, as xboard prints them.
struct RemarkLines final : BookRemarks {
    std::ostringstream lines;
    void remark(std::string_view text) override { lines << text << '\n'; }
    std::string str() const { return lines.str(); }
};

// An engine with the book off, its reports worded as xboard's thinking
// lines into `out`; the board at the position of the text, if one is given,
// with its moves generated. The searcher and the board are used through
// pointers, as the engine owns them.
struct TestEngine {
    explicit TestEngine(const char* fen = nullptr) {
        if (fen) {
            EXPECT_TRUE(board->setBoard(fen)) << fen;
        }
        board->generateMoves();
        search->board = board;
    }

    std::ostringstream out;
    XboardReporter reporter{out};
    Engine engine{reporter};
    Search* const search = &EngineTestDoor::search(engine);
    Board* const board = &EngineTestDoor::board(engine);
};

// The squares of one piece list, in list order.
inline std::vector<int> listOf(const PieceList& lists, int colour, int kind) {
    std::vector<int> squares;
    for (int i = 0; i < lists.countOf(colour, kind); ++i) squares.push_back(lists.squareAt(colour, kind, i));
    return squares;
}

// Tables of cases live in each test file's unnamed namespace, and the
// printer googletest uses for a case is found only in the namespace of the
// case's own type. Declared here in the same unnamed namespace (which is one
// per file and per enclosing namespace, whichever header opens it), it
// reaches every table: a failing row prints as its name, not as raw bytes.
namespace {

template <class Case>
requires requires(const Case& row) { row.name; }
void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

// A row's name as the name of its test.
template <class Case>
std::string rowName(const testing::TestParamInfo<Case>& row) {
    return row.param.name;
}

}  // namespace

}  // namespace kestrova
