// Standard input for the engine when it runs as WebAssembly. A browser or
// node has no console pipe the engine could wait on: the host hands over the
// bytes it receives (a page's messages, node's standard input) and the
// engine's reader waits for them here as it would wait on a pipe. Only the end
// the host announces ends the input, never a moment with nothing to read.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <streambuf>
#include <string>

namespace kestrova {

class FedInput : public std::streambuf {
public:
    // Any bytes, a part of a line or many lines at once; passed on as they
    // are, for the engine's own reader to split and judge.
    void feed(const char* bytes, std::size_t count);
    // No more input will come: the reader takes what is left, then meets the
    // end of input.
    void end();

protected:
    int_type underflow() override;

private:
    std::mutex guard;
    std::condition_variable arrived;
    std::string fed;      // bytes handed over and not yet taken by the reader
    std::string reading;  // the bytes the reader is working through
    bool ended = false;
};

}  // namespace kestrova
