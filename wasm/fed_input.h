// Standard input for the engine when it runs as WebAssembly. A browser or
// node has no console pipe the engine could wait on: the host hands over the
// bytes it receives (a page's messages, node's standard input) and the
// engine's reader waits for them here as it would wait on a pipe. Only the end
// the host announces ends the input, never a moment with nothing to read.
//
// Like a pipe, it holds a bounded amount: bytes beyond CAPACITY are left with
// the host, which is told when the reader has made room, so that a flood of
// input (a message of many megabytes, or lines sent while the xboard side
// thinks and reads nothing) waits outside the module's memory.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <streambuf>
#include <string>

namespace kestrova {

class FedInput : public std::streambuf {
public:
    static constexpr std::size_t CAPACITY = std::size_t{1} << 20;

    // `onRoomMade` is called, on the reader's thread, when the reader takes
    // bytes after a feed found too little room.
    explicit FedInput(void (*onRoomMade)() = nullptr) : roomMade(onRoomMade) {}

    // Any bytes, a part of a line or many lines at once; passed on as they
    // are, for the engine's own reader to split and judge. Takes as many as
    // there is room for and returns how many; after the end, takes all and
    // drops them.
    std::size_t feed(const char* bytes, std::size_t count);
    // No more input will come: the reader takes what is left, then meets the
    // end of input.
    void end();

protected:
    int_type underflow() override;

private:
    void (*roomMade)();
    std::mutex guard;
    std::condition_variable arrived;
    std::string fed;      // bytes handed over and not yet taken by the reader
    std::string reading;  // the bytes the reader is working through
    bool ended = false;
    bool hostWaits = false;  // a feed found too little room since the reader last took
};

}  // namespace kestrova
