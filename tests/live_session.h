// A command loop running on a thread of its own, fed line by line while it
// works and watched as it writes, as a controller meets an engine that
// thinks while it listens. The test decides when each line arrives.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <istream>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>

#include "driver/command_loop.h"

namespace kestrova {

// Input that arrives when the test sends it: a read waits for the next text
// or for the end of input.
class LiveInput : public std::streambuf {
public:
    void send(std::string_view line) {
        {
            const std::lock_guard lock(guard);
            waiting += line;
            waiting += '\n';
        }
        arrived.notify_all();
    }
    void close() {
        {
            const std::lock_guard lock(guard);
            closed = true;
        }
        arrived.notify_all();
    }

protected:
    int_type underflow() override {
        std::unique_lock lock(guard);
        arrived.wait(lock, [this] { return !waiting.empty() || closed; });
        if (waiting.empty()) return traits_type::eof();
        reading.swap(waiting);
        waiting.clear();
        setg(reading.data(), reading.data(), reading.data() + reading.size());
        return traits_type::to_int_type(reading.front());
    }

private:
    std::mutex guard;
    std::condition_variable arrived;
    std::string waiting;  // sent, not yet handed to the reader
    std::string reading;  // the reader's current buffer, its thread's alone
    bool closed = false;
};

// Output kept whole, which the test can wait on while the engine writes.
class LiveOutput : public std::streambuf {
public:
    std::string text() {
        const std::lock_guard lock(guard);
        return written;
    }
    // Waits until the text from `from` on satisfies `done`, for at most
    // `limit`; returns whether it did.
    bool waitFor(const std::function<bool(std::string_view)>& done, std::size_t from = 0,
                 std::chrono::seconds limit = std::chrono::seconds(60)) {
        std::unique_lock lock(guard);
        return grew.wait_for(lock, limit, [&] {
            return done(std::string_view(written).substr(std::min(from, written.size())));
        });
    }
    std::size_t size() {
        const std::lock_guard lock(guard);
        return written.size();
    }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }
    // The waiting test looks again at each line end, not at each piece of a
    // line.
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        const std::string_view piece(text, static_cast<std::size_t>(count));
        {
            const std::lock_guard lock(guard);
            written += piece;
        }
        if (piece.find('\n') != std::string_view::npos) grew.notify_all();
        return count;
    }

private:
    std::mutex guard;
    std::condition_variable grew;
    std::string written;
};

// The loop runs from construction; the end of the test ends its input and
// waits for it, so that its board can be looked at once it has stopped.
struct LiveSession {
    LiveSession() : thread([this] { loop.run(); }) {}
    ~LiveSession() { finish(); }

    void send(std::string_view line) { inputBuffer.send(line); }
    // Ends the input and waits for the loop to end.
    void finish() {
        inputBuffer.close();
        if (thread.joinable()) thread.join();
    }

    LiveInput inputBuffer;
    LiveOutput output;
    std::istream in{&inputBuffer};
    std::ostream out{&output};
    CommandLoop loop{in, out};
    std::thread thread;
};

}  // namespace kestrova
