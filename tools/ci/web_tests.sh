#!/usr/bin/env bash
# tools/ci/web_tests.sh
# The engine built as WebAssembly with Debian's emscripten and checked under
# node (the bench signature, a UCI search, isready and stop heard during go
# infinite, hostile input, sessions that read as the native program's in
# build/release), then the page played by clicking squares in headless
# Chromium.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}
make wasm JOBS="$jobs"
KESTROVA_NATIVE="$PWD/build/release/kestrova" node --test wasm/test/
make web-test JOBS="$jobs"
