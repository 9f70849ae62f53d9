#!/usr/bin/env bash
# tools/ci/check_bench.sh COMMAND...
# Runs "COMMAND... bench" (the native program, the Windows one under wine, the
# WebAssembly one under node) and fails unless its last line is
# "SIGNATURE nodes N nps" with the signature of driver/bench.h; then the same
# for "COMMAND... bench 5 0", the bench without a transposition table, and its
# table-free signature.
set -euo pipefail
(($# > 0)) || { echo "usage: tools/ci/check_bench.sh COMMAND..." >&2; exit 2; }
check() {
    local signature=$1
    shift
    local last
    last=$("$@" | tail -n 1 | tr -d '\r')
    echo "$*: $last"
    if [[ ! $last =~ ^$signature\ nodes\ [0-9]+\ nps$ ]]; then
        echo "check_bench.sh: $* does not end with the signature $signature" >&2
        exit 1
    fi
}
check "$("$(dirname "$0")/bench_signature.sh")" "$@" bench
check "$("$(dirname "$0")/bench_signature.sh" table-free)" "$@" bench 5 0
