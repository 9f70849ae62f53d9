/*
 * One reader thread appends lines to a deque, and the consumer takes them from the front, waiting
 * or not. The mutex guards the deque and the end mark. Both atomic flags are written under it too,
 * so they agree with the deque whenever it is released, yet can be polled without locking.
 */
#include "driver/input_queue.h"

#include "driver/command_text.h"

namespace kestrova {

InputQueue::~InputQueue() {
    // Destroying a std::thread that is still joinable would terminate the program; after a detach,
    // or without a start, there is nothing to join.
    if (reader.joinable()) reader.join();
}

void InputQueue::letReaderGo() {
    if (reader.joinable()) reader.detach();
}

void InputQueue::start(std::istream& in) {
    if (reader.joinable()) return;
    reader = std::thread(&InputQueue::readLines, this, std::ref(in));
}

void InputQueue::readLines(std::istream& in) {
    std::string line;
    while (readCommandLine(in, line)) {
        {
            const std::lock_guard lock(guard);
            lines.push_back(std::move(line));
            linesWaiting.store(true, std::memory_order_release);
            needsAttention.store(true, std::memory_order_release);
        }
        arrived.notify_one();
        line.clear();
    }
    {
        const std::lock_guard lock(guard);
        ended = true;
        needsAttention.store(true, std::memory_order_release);
    }
    arrived.notify_all();
}

// Called with the lock held and a line waiting.
bool InputQueue::takeFront(std::string& line) {
    line = std::move(lines.front());
    lines.pop_front();
    linesWaiting.store(!lines.empty(), std::memory_order_release);
    // After the end of input this stays true even when the last line is taken.
    needsAttention.store(!lines.empty() || ended, std::memory_order_release);
    return true;
}

bool InputQueue::waitLine(std::string& line) {
    std::unique_lock lock(guard);
    arrived.wait(lock, [this] { return !lines.empty() || ended; });
    // Lines queued before the end still go out first; an empty deque here means the input has
    // ended.
    if (lines.empty()) return false;
    return takeFront(line);
}

bool InputQueue::exhausted() {
    const std::lock_guard lock(guard);
    return ended && lines.empty();
}

bool InputQueue::popLine(std::string& line) {
    const std::lock_guard lock(guard);
    if (lines.empty()) return false;
    return takeFront(line);
}

}  // namespace kestrova
