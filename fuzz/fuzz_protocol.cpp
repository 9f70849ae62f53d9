// Arbitrary bytes as the engine's standard input: commands, positions, moves,
// take-backs and settings, each line handled by the real command loop of the
// protocol that the first line chooses (xboard, or UCI after "uci").
#include <cstddef>
#include <cstdint>

#include "fuzz/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kestrova::fuzz::crashOnProblem(kestrova::fuzz::replayCommands({reinterpret_cast<const char*>(data), size}));
    return 0;
}
