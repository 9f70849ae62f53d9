// The built-in opening lines: their groups, their format, and that every
// line is legal chess from the initial position.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "board/board.h"
#include "board/notation.h"
#include "book/book_lines.h"
#include "tests/fixture.h"

namespace kestrova {
namespace {

// Checks the opening table by row number, since other tests rely on both the order and the size of
// its groups. A splitter cuts each row at its blanks, and the format, prefix and legality tests
// work on the pieces. The last row is deliberately incomplete: the format and prefix tests stop
// before it, and the legality test plays only its first move.
constexpr int TRUNCATED_ROW = 385;

// Without a further blank, find gives npos and min turns it into the line's end, so "g2g3" yields
// one move and start becomes 5, past size 4. A doubled or trailing blank yields an empty move,
// which the format test rejects.
std::vector<std::string> movesOf(std::string_view line) {
    std::vector<std::string> moves;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        moves.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
    return moves;
}

TEST(BookLines, GroupsByFirstMoveInTheirOrderAndSizes) {
    // Bounds are inclusive and leave no gaps: 323 to 383 is 61 rows, the total the book probe test
    // expects after e2e4.
    const struct {
        int first, last;
        const char* move;
    } groups[] = {{0, 83, "g1f3"}, {84, 136, "c2c4"}, {137, 322, "d2d4"}, {323, 383, "e2e4"}, {384, 384, "g2g3"},
                  {385, 385, "a2a3"}};
    for (const auto& group : groups)
        for (int row = group.first; row <= group.last; ++row)
            EXPECT_EQ(OPENING_LINES[row].substr(0, 4), group.move) << "row " << row;
}

TEST(BookLines, TellingRows) {
    EXPECT_EQ(OPENING_LINES[0], "g1f3 g8f6 c2c4 b7b6 g2g3");
    EXPECT_EQ(OPENING_LINES[137], "d2d4 g8f6 c1g5");
    EXPECT_EQ(OPENING_LINES[373],
              "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3 c6a5 b3c2 c7c5 "
              "d2d4 d8c7 b1d2");
    EXPECT_EQ(OPENING_LINES[384], "g2g3");
    EXPECT_EQ(OPENING_LINES[TRUNCATED_ROW], "a2a3 a6a");
}

TEST(BookLines, FormatAndLengths) {
    int longest = 0, atLongest = 0;
    for (int row = 0; row < TRUNCATED_ROW; ++row) {
        const std::vector<std::string> moves = movesOf(OPENING_LINES[row]);
        for (const std::string& move : moves) {
            int from = 0, to = 0;
            EXPECT_TRUE(move.size() == 4 && parseSquares(move, from, to)) << "row " << row << ": " << move;
        }
        EXPECT_LE(moves.size(), 23u) << "row " << row;
        const int length = static_cast<int>(OPENING_LINES[row].size());
        if (length > longest) {
            longest = length;
            // The count restarts at zero because the comparison below then counts this row too.
            atLongest = 0;
        }
        if (length == longest) ++atLongest;
    }
    // 23 moves of four characters plus 22 blanks make 114.
    EXPECT_EQ(longest, 114);
    EXPECT_EQ(atLongest, 2);
}

TEST(BookLines, NoLineBeginsAnotherAndNoTextHasMoreThanEightContinuations) {
    std::map<std::string, std::set<std::string>> continuations;
    std::set<std::string> wholeLines;
    for (int row = 0; row < TRUNCATED_ROW; ++row) wholeLines.insert(std::string(OPENING_LINES[row]));
    // The prefix check below never compares a complete row, so equal rows must be caught here.
    EXPECT_EQ(wholeLines.size(), static_cast<std::size_t>(TRUNCATED_ROW)) << "duplicate lines";
    for (int row = 0; row < TRUNCATED_ROW; ++row) {
        const std::vector<std::string> moves = movesOf(OPENING_LINES[row]);
        std::string text;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            if (i > 0) {
                // Here text holds only the moves before i, so a row is never matched against
                // itself.
                EXPECT_FALSE(wholeLines.contains(text)) << "\"" << text << "\" begins row " << row;
            }
            continuations[text].insert(moves[i]);
            text += (i > 0 ? " " : "") + moves[i];
        }
    }
    for (const auto& [text, next] : continuations)
        if (!text.empty()) {
            EXPECT_LE(next.size(), 8u) << "after \"" << text << "\"";
        }
    // Shows that the limit of eight is actually reached.
    EXPECT_EQ(continuations["e2e4"].size(), 8u);
}

TEST(BookLines, EveryLineIsLegalFromTheInitialPosition) {
    TestBoard board;
    for (int row = 0; row <= TRUNCATED_ROW; ++row) {
        board->newGame();
        const std::vector<std::string> moves = movesOf(OPENING_LINES[row]);
        // The second text of the truncated row, "a6a", is no move.
        const std::size_t playable = row == TRUNCATED_ROW ? 1 : moves.size();
        for (std::size_t i = 0; i < playable; ++i)
            ASSERT_TRUE(playMove(*board, moves[i])) << "row " << row << " move " << i + 1;
    }
}

}  // namespace
}  // namespace kestrova
