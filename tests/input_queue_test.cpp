// Input read on its own thread: whole lines in order, the end of input, and
// the flag a search looks at.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/command_text.h"
#include "driver/input_queue.h"

namespace kestrova {
namespace {

std::vector<std::string> drain(InputQueue& queue) {
    std::vector<std::string> lines;
    for (std::string line; queue.waitLine(line);) lines.push_back(line);
    return lines;
}

TEST(InputQueue, HandsOverEveryLineInOrderWithoutItsLineEnd) {
    std::istringstream in("uci\r\nisready\n\n  go depth 3 \nlast line without end");
    InputQueue queue;
    queue.start(in);
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"uci", "isready", "", "  go depth 3 ", "last line without end"}));
    std::string line = "kept";
    EXPECT_FALSE(queue.waitLine(line));
    EXPECT_FALSE(queue.popLine(line));
    EXPECT_FALSE(queue.pending().load());
}

TEST(InputQueue, EmptyInputEndsAtOnce) {
    std::istringstream in;
    InputQueue queue;
    queue.start(in);
    std::string line;
    EXPECT_FALSE(queue.waitLine(line));
}

TEST(InputQueue, PendingIsTrueExactlyWhileLinesWait) {
    std::istringstream in("stop\nquit\n");
    InputQueue queue;
    queue.start(in);
    std::string line;
    ASSERT_TRUE(queue.waitLine(line));
    EXPECT_EQ(line, "stop");
    // The reader may not have queued the second line yet; once it has, the
    // flag says so until the line is taken.
    while (!queue.pending().load()) std::this_thread::yield();
    ASSERT_TRUE(queue.popLine(line));
    EXPECT_EQ(line, "quit");
    EXPECT_FALSE(queue.pending().load());
    EXPECT_FALSE(queue.popLine(line));
}

TEST(InputQueue, ALineOfAMegabyteArrivesWhole) {
    const std::string huge(1 << 20, 'x');
    std::istringstream in(huge + "\nquit\n");
    InputQueue queue;
    queue.start(in);
    EXPECT_EQ(drain(queue), (std::vector<std::string>{huge, "quit"}));
}

// A line over the bound is read to its end but not kept: it arrives cut
// short, holding only its start, whatever line end closes it, and the next
// line arrives as it was sent.
TEST(InputQueue, ALineOverTheBoundArrivesCutShortAndTheNextWhole) {
    const std::string longest(LONGEST_LINE, 'x');
    const std::string start = "position startpos moves e2e4 e7e5 g1f3 b";
    std::string over = start;
    while (over.size() <= LONGEST_LINE) over += " b8c6 f1b5";
    for (const char* lineEnd : {"\n", "\r", "\r\n"}) {
        std::istringstream in(longest + lineEnd + over + lineEnd + "isready" + lineEnd + over);
        InputQueue queue;
        queue.start(in);
        const std::vector<std::string> lines = drain(queue);
        ASSERT_EQ(lines.size(), 4U);
        EXPECT_EQ(lines[0], longest);
        EXPECT_FALSE(isCutShort(lines[0]));
        EXPECT_EQ(lines[2], "isready");
        for (const std::string& cut : {lines[1], lines[3]}) {  // the last without a line end
            EXPECT_TRUE(isCutShort(cut));
            EXPECT_EQ(sentText(cut), start + "...");
        }
    }
}

}  // namespace
}  // namespace kestrova
