#include "wasm/fed_input.h"

namespace kestrova {

void FedInput::feed(const char* bytes, std::size_t count) {
    {
        const std::lock_guard lock(guard);
        if (ended) return;
        fed.append(bytes, count);
    }
    arrived.notify_one();
}

void FedInput::end() {
    {
        const std::lock_guard lock(guard);
        ended = true;
    }
    arrived.notify_one();
}

// The reader has used up what it took: it waits for more, and takes all that
// has come in one go.
FedInput::int_type FedInput::underflow() {
    std::unique_lock lock(guard);
    arrived.wait(lock, [this] { return !fed.empty() || ended; });
    if (fed.empty()) return traits_type::eof();
    reading.swap(fed);
    fed.clear();
    setg(reading.data(), reading.data(), reading.data() + reading.size());
    return traits_type::to_int_type(reading.front());
}

}  // namespace kestrova
