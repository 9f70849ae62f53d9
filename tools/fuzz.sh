#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build/fuzz and runs each for
# SECONDS: fuzz_protocol feeds arbitrary bytes to the command loop as its input
# lines, fuzz_position feeds them to the position reader and then runs a
# perft of depth 2 and the game-end check, fuzz_timed_search runs a search
# with a clock of at most 100 ms on a position read from them and fails when
# it outlasts its clock, fuzz_arguments reads them as the command line's
# --elo, --seed and --hash. Exits non-zero when any finds a crash, a hang, a
# leak, undefined behaviour or a broken board invariant; the input that
# showed it is left in build/fuzz/artifacts/<target>/.
#
# Usage: tools/fuzz.sh SECONDS [libFuzzer option...]
#   The options go to every target after the defaults below, so they override
#   them, e.g. tools/fuzz.sh 600 -max_len=8192 -jobs=4 -workers=4.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: tools/fuzz.sh SECONDS [libFuzzer option...]"
seconds=${1:?$usage}
shift
if [[ ! $seconds =~ ^[0-9]+$ ]]; then
    echo "fuzz.sh: SECONDS must be a whole number; $usage" >&2
    exit 2
fi

if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: clang++ not found: the fuzz targets need the Debian packages clang and libclang-rt-14-dev" >&2
    exit 1
fi

build=build/fuzz
mkdir -p "$build"
if ! cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    echo "fuzz.sh: configuring the fuzz targets failed (see above)" >&2
    exit 1
fi
# JOBS=N, as for make and .ci/run, limits the build on a shared machine.
cmake --build "$build" -j "${JOBS:-$(getconf _NPROCESSORS_ONLN 2>/dev/null || sysctl -n hw.ncpu)}"

# Each target works on its own corpus in the build tree, seeded read-only from
# the small corpus kept in the repository, so a run never writes into fuzz/.
# A command-loop input of 4096 bytes holds hundreds of lines, long lines and
# long games; a position text needs far less. The timed search reads its
# position as the position reader does, so it mutates with the same words.
failed=0
run_target() {
    local name=$1 max_len=$2 dict=$3
    shift 3
    local corpus=$build/corpus/$name artifacts=$build/artifacts/$name log=$build/fuzz_$name.log
    mkdir -p "$corpus" "$artifacts"
    echo "== fuzz_$name for ${seconds}s"
    if "$build/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
        -dict="fuzz/$dict.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" \
        "$corpus" "fuzz/corpus/$name" >"$log" 2>&1; then
        grep -E '^(Done|stat::number_of_executed_units)' "$log" || tail -n 5 "$log"
    else
        tail -n 80 "$log"
        echo "fuzz.sh: fuzz_$name found a problem; the input is in $artifacts/ and the log in $log" >&2
        failed=1
    fi
}

run_target protocol 4096 protocol "$@"
run_target position 512 position "$@"
run_target timed_search 512 position "$@"
run_target arguments 256 arguments "$@"
exit "$failed"
