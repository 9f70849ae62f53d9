// Arbitrary bytes as a Forsyth-Edwards text: setup, a perft of depth 2 and the
// game-end check on the position that results.
#include <cstddef>
#include <cstdint>

#include "fuzz/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kestrova::fuzz::crashOnProblem(kestrova::fuzz::replayPosition({reinterpret_cast<const char*>(data), size}));
    return 0;
}
