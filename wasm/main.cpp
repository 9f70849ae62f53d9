// Kestrova as a WebAssembly module: the same program as on the console, its
// standard input fed by the JavaScript host through the two functions below,
// its standard output delivered line by line to the host's print hook. The
// module is built to run main() on a thread of its own, so that the host's
// thread stays free to hand over input while the engine waits or searches.
#include <cstddef>
#include <iostream>

#include <emscripten/em_asm.h>
#include <emscripten/emscripten.h>

#include "driver/program.h"
#include "wasm/fed_input.h"

namespace {

// The host keeps what the input had no room for until told, on its own
// thread, that the reader has taken what it held.
void tellHostOfRoom() {
    MAIN_THREAD_ASYNC_EM_ASM({ Module["handOverWaitingInput"](); });
}

// The host may call in before main() has started; the input waits for it.
kestrova::FedInput& engineInput() {
    static kestrova::FedInput input(&tellHostOfRoom);
    return input;
}

}  // namespace

extern "C" {

// How many of the bytes the engine took; the host keeps the rest.
EMSCRIPTEN_KEEPALIVE int kestrova_input(const char* bytes, int count) {
    if (bytes == nullptr || count <= 0) return 0;
    return static_cast<int>(engineInput().feed(bytes, static_cast<std::size_t>(count)));
}

EMSCRIPTEN_KEEPALIVE void kestrova_end_input() { engineInput().end(); }

}  // extern "C"

int main(int argc, char** argv) {
    std::cin.rdbuf(&engineInput());
    return kestrova::runProgram(argc, argv);
}
