#!/usr/bin/env bash
# tools/ci/sanitizer_tests.sh address|thread
# address: the tests but the slow ones and the whole games under
#   AddressSanitizer and UndefinedBehaviorSanitizer (build/sanitize).
# thread: under ThreadSanitizer (build/tsan), the tests of what runs on more
#   than one thread: the UCI side and its input thread, the input queue, the
#   search's input hook, the search on several threads sharing the table, the
#   WebAssembly build's fed input, the command-line test, and xboard's
#   analysis mode with its input reader.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}

case ${1:-} in
    address) tree=build/sanitize option=KESTROVA_SANITIZE selection=(-LE 'slow|integration') ;;
    thread) tree=build/tsan option=KESTROVA_THREAD_SANITIZE
        selection=(-R 'Uci|InputQueue|InputHook|Threads|CommandLine|FedInput|^Analysis') ;;
    *) echo "usage: tools/ci/sanitizer_tests.sh address|thread" >&2; exit 2 ;;
esac
cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Debug -DKESTROVA_WERROR=ON -D$option=ON
cmake --build "$tree" -j "$jobs"
(cd "$tree" && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j "$jobs" "${selection[@]}")
