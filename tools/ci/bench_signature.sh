#!/usr/bin/env bash
# tools/ci/bench_signature.sh
# Prints the bench signature, read from BENCH_SIGNATURE in driver/bench.h, the
# one place it is written, so that every check of another build compares with
# the number the unit tests hold.
set -euo pipefail
header="$(dirname "$0")/../../driver/bench.h"
signature=$(sed -nE 's/.*BENCH_SIGNATURE[[:space:]]*=[[:space:]]*([0-9]+).*/\1/p' "$header" | head -n 1)
if [[ -z $signature ]]; then
    echo "bench_signature.sh: no BENCH_SIGNATURE in $header" >&2
    exit 1
fi
echo "$signature"
