#!/usr/bin/env bash
# tools/ci/bench_signature.sh [table-free]
# Prints the bench signature, read from BENCH_SIGNATURE in driver/bench.h, the
# one place it is written, so that every check of another build compares with
# the number the unit tests hold; with "table-free", the signature of the
# bench without a transposition table (BENCH_TABLE_FREE_SIGNATURE).
set -euo pipefail
header="$(dirname "$0")/../../driver/bench.h"
name=BENCH_SIGNATURE
[[ ${1:-} == table-free ]] && name=BENCH_TABLE_FREE_SIGNATURE
signature=$(sed -nE "s/.*[^A-Z_]$name[[:space:]]*=[[:space:]]*([0-9]+).*/\\1/p" "$header" | head -n 1)
if [[ -z $signature ]]; then
    echo "bench_signature.sh: no $name in $header" >&2
    exit 1
fi
echo "$signature"
