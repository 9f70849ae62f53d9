// Arbitrary bytes as a small clock, a way of asking for a move and a
// Forsyth-Edwards text: a timed search that must end within its clock.
#include <cstddef>
#include <cstdint>

#include "fuzz/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kestrova::fuzz::crashOnProblem(kestrova::fuzz::replayTimedSearch({reinterpret_cast<const char*>(data), size}));
    return 0;
}
