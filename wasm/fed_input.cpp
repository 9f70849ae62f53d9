#include "wasm/fed_input.h"

#include <algorithm>

namespace kestrova {

std::size_t FedInput::feed(const char* bytes, std::size_t count) {
    std::size_t taken = 0;
    {
        const std::lock_guard lock(guard);
        if (ended) return count;
        taken = std::min(count, CAPACITY - fed.size());
        fed.append(bytes, taken);
        if (taken < count) hostWaits = true;
    }
    if (taken > 0) arrived.notify_one();
    return taken;
}

void FedInput::end() {
    {
        const std::lock_guard lock(guard);
        ended = true;
    }
    arrived.notify_one();
}

// The reader has used up what it took: it waits for more, and takes all that
// has come in one go, which makes room for the host's next bytes.
FedInput::int_type FedInput::underflow() {
    std::unique_lock lock(guard);
    arrived.wait(lock, [this] { return !fed.empty() || ended; });
    if (fed.empty()) return traits_type::eof();
    reading.swap(fed);
    fed.clear();
    setg(reading.data(), reading.data(), reading.data() + reading.size());
    const bool tellHost = hostWaits;
    hostWaits = false;
    lock.unlock();
    if (tellHost && roomMade != nullptr) roomMade();
    return traits_type::to_int_type(reading.front());
}

}  // namespace kestrova
