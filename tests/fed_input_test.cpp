// The WebAssembly build's standard input: bytes handed over by the host on
// its own thread, read by the engine as a console's input.
#include "wasm/fed_input.h"

#include <gtest/gtest.h>

#include <istream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kestrova {
namespace {

void feed(FedInput& input, std::string_view bytes) { input.feed(bytes.data(), bytes.size()); }

std::vector<std::string> readAllLines(std::istream& in) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The reader waits while nothing has come, as on an empty pipe, and only the
// announced end ends its input.
TEST(FedInput, LinesFedInPiecesFromAnotherThreadArriveWholeAndInOrder) {
    FedInput input;
    std::istream in(&input);
    std::vector<std::string> lines;
    std::thread reader([&] { lines = readAllLines(in); });
    for (std::string_view piece : {"uc", "i\nisr", "eady\n", "", "go infinite\nst", "op\n"}) {
        feed(input, piece);
        std::this_thread::yield();
    }
    input.end();
    reader.join();
    EXPECT_EQ(lines, (std::vector<std::string>{"uci", "isready", "go infinite", "stop"}));
}

TEST(FedInput, EveryByteIsPassedOnAndAPartLineBeforeTheEndIsRead) {
    FedInput input;
    std::istream in(&input);
    input.feed("a\0\xff\r\n", 5);
    feed(input, "isre");
    input.end();
    feed(input, "after the end\n");
    EXPECT_EQ(readAllLines(in), (std::vector<std::string>{std::string("a\0\xff\r", 4), "isre"}));
    EXPECT_TRUE(in.eof());
}

// Like a pipe, the input holds a bounded amount: the rest stays with the
// host, which is told once the reader has made room, and every byte still
// arrives once and in order.
int roomsMade = 0;
void countRoomMade() { ++roomsMade; }

TEST(FedInput, BeyondItsCapacityTheHostKeepsTheRestUntilTheReaderMakesRoom) {
    roomsMade = 0;
    FedInput input(&countRoomMade);
    std::istream in(&input);
    std::string sent;
    for (int i = 0; sent.size() < 3 * FedInput::CAPACITY; ++i) sent += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(input.feed(sent.data(), sent.size()), FedInput::CAPACITY);
    EXPECT_EQ(input.feed(sent.data(), 1), 0U);
    EXPECT_EQ(roomsMade, 0);
    std::string received;
    std::size_t handedOver = FedInput::CAPACITY;
    while (received.size() < sent.size()) {
        received += static_cast<char>(in.get());  // the reader takes what is held at the first byte
        if (roomsMade > 0 && handedOver < sent.size()) {
            roomsMade = 0;
            handedOver += input.feed(sent.data() + handedOver, sent.size() - handedOver);
        }
    }
    input.end();
    EXPECT_EQ(in.get(), std::istream::traits_type::eof());
    EXPECT_EQ(received, sent);
}

}  // namespace
}  // namespace kestrova
