// Standard input read on a thread of its own, so that a protocol that must
// hear "stop" or "isready" while the engine thinks can look at what has
// arrived without blocking. Lines are handed over whole and in order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <iosfwd>
#include <mutex>
#include <string>
#include <thread>

namespace kestrova {

class InputQueue {
public:
    InputQueue() = default;
    InputQueue(const InputQueue&) = delete;
    InputQueue& operator=(const InputQueue&) = delete;
    // Waits for the reader to reach the end of its input, unless it has been
    // let go.
    ~InputQueue();

    // Starts the reader thread on `in`; at most once per queue. The stream
    // must outlive the reader.
    void start(std::istream& in);

    // The next line, waiting for it; false once the input has ended and every
    // line before the end has been taken.
    bool waitLine(std::string& line);
    // The next line if one has arrived; never waits.
    bool popLine(std::string& line);

    // For a program that ends now, at "quit": the reader, which may wait on
    // input that never ends, is left to the end of the process. The queue
    // must then live until the process ends.
    void letReaderGo();

    // True while lines wait to be taken: a cheap test for a searching thread.
    const std::atomic<bool>& pending() const { return linesWaiting; }
    // True while lines wait, and for good once the input has ended: the test
    // for a search that must also stop when its input ends, since no line
    // will ever come to stop it.
    const std::atomic<bool>& attention() const { return needsAttention; }
    // True once the input has ended and every line before the end has been
    // taken, when waitLine would return false.
    bool exhausted();

private:
    void readLines(std::istream& in);
    bool takeFront(std::string& line);

    std::mutex guard;
    std::condition_variable arrived;
    std::deque<std::string> lines;
    bool ended = false;
    std::atomic<bool> linesWaiting{false};
    std::atomic<bool> needsAttention{false};
    std::thread reader;
};

}  // namespace kestrova
