#!/usr/bin/env bash
# tools/ci/check_bench.sh COMMAND...
# Runs "COMMAND... bench" (the native program, the Windows one under wine, the
# WebAssembly one under node) and fails unless its last line is
# "SIGNATURE nodes N nps" with the signature of driver/bench.h.
set -euo pipefail
(($# > 0)) || { echo "usage: tools/ci/check_bench.sh COMMAND..." >&2; exit 2; }
signature=$("$(dirname "$0")/bench_signature.sh")
last=$("$@" bench | tail -n 1 | tr -d '\r')
echo "$*: $last"
if [[ ! $last =~ ^$signature\ nodes\ [0-9]+\ nps$ ]]; then
    echo "check_bench.sh: the bench of $* does not end with the signature $signature" >&2
    exit 1
fi
