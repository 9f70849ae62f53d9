// Running the UCI loop as a controller would: over a finished script of
// lines, or live, line by line, with its output watched as it is written.
#pragma once

#include <chrono>
#include <condition_variable>
#include <istream>
#include <mutex>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "driver/uci_loop.h"
#include "tests/transcript.h"

namespace kestrova {

// The whole script is there at once, so the loop hears "isready", "stop" and
// "quit" lines after a "go" while it searches, and the end of input, which
// stops any search; scripts that must give the same output each time use
// answeredUciSession below.
inline std::string uciSession(const std::vector<std::string>& lines) {
    std::istringstream in(asInput(lines));
    std::ostringstream out;
    {
        UciLoop loop(in, out);
        loop.run();
    }
    return out.str();
}

// The time and the speed of an info line are the two fields that differ
// from run to run: each number after " nps " and " time " becomes "_".
inline std::string withoutTimes(std::string text) {
    for (const std::string field : {" nps ", " time "}) {
        for (std::size_t pos = text.find(field); pos != std::string::npos; pos = text.find(field, pos + 1)) {
            const std::size_t begin = pos + field.size();
            std::size_t end = begin;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
            if (end > begin) text.replace(begin, end - begin, "_");
        }
    }
    return text;
}

// Input that arrives when the test sends it, and ends when the test closes it.
class LiveInput : public std::streambuf {
public:
    void send(const std::string& line) { sendText(line + '\n'); }
    // Bytes as they are, line ends included.
    void sendText(const std::string& bytes) {
        {
            const std::lock_guard lock(guard);
            text += bytes;
        }
        changed.notify_all();
    }
    void close() {
        {
            const std::lock_guard lock(guard);
            closed = true;
        }
        changed.notify_all();
    }

protected:
    int_type underflow() override {
        std::unique_lock lock(guard);
        changed.wait(lock, [this] { return taken < text.size() || closed; });
        if (taken == text.size()) return traits_type::eof();
        current = text[taken++];
        setg(&current, &current, &current + 1);
        return traits_type::to_int_type(current);
    }

private:
    std::mutex guard;
    std::condition_variable changed;
    std::string text;
    std::size_t taken = 0;
    bool closed = false;
    char current = 0;
};

// Output that the test can wait on, line by line.
class WatchedOutput : public std::streambuf {
public:
    // Waits until a written line begins with `prefix`, or the time is up;
    // false then.
    bool waitFor(const std::string& prefix, std::chrono::milliseconds most = std::chrono::seconds(30)) {
        std::unique_lock lock(guard);
        return changed.wait_for(lock, most, [&] { return matchesFrom(prefix); });
    }
    std::string text() {
        const std::lock_guard lock(guard);
        return written;
    }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        {
            const std::lock_guard lock(guard);
            written += traits_type::to_char_type(c);
        }
        changed.notify_all();
        return c;
    }

private:
    // Each wait looks only at lines after the one the last wait matched.
    bool matchesFrom(const std::string& prefix) {
        std::size_t begin = searched;
        for (std::size_t end = written.find('\n', begin); end != std::string::npos; end = written.find('\n', begin)) {
            const std::string line = written.substr(begin, end - begin);
            begin = end + 1;
            if (line.starts_with(prefix)) {
                searched = begin;
                return true;
            }
        }
        return false;
    }

    std::mutex guard;
    std::condition_variable changed;
    std::string written;
    std::size_t searched = 0;
};

// The loop on a thread of its own, fed and watched by the test.
struct LiveSession {
    LiveInput inputBuffer;
    WatchedOutput outputBuffer;
    std::istream in{&inputBuffer};
    std::ostream out{&outputBuffer};
    UciLoop loop{in, out};
    std::thread runner{[this] { loop.run(); }};

    void send(const std::string& line) { inputBuffer.send(line); }
    bool waitFor(const std::string& prefix, std::chrono::milliseconds most = std::chrono::seconds(30)) {
        return outputBuffer.waitFor(prefix, most);
    }
    // Ends the input and waits for the loop to finish.
    void finish() {
        inputBuffer.close();
        if (runner.joinable()) runner.join();
    }
    ~LiveSession() { finish(); }
};

// The script sent as a controller sends it: every line at once, the input
// kept open until each "go" has its "bestmove", and closed then. The end of
// input would stop a search, so a transcript that must come out the same each
// time waits for its answers first.
inline std::string answeredUciSession(const std::vector<std::string>& lines) {
    LiveSession live;
    int searches = 0;
    for (const std::string& line : lines) {
        live.send(line);
        if (line.starts_with("go")) ++searches;
    }
    for (int i = 0; i < searches && live.waitFor("bestmove "); ++i) {
    }
    live.finish();
    return live.outputBuffer.text();
}

// The script sent at once, the input closed as soon as a written line begins
// with `heard`: a search that has reached a known point and is then stopped
// by the end of input, however fast or slow the machine is.
inline std::string uciSessionEndedAfter(const std::vector<std::string>& lines, const std::string& heard) {
    LiveSession live;
    for (const std::string& line : lines) live.send(line);
    live.waitFor(heard);
    live.finish();
    return live.outputBuffer.text();
}

}  // namespace kestrova
