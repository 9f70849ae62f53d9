#!/usr/bin/env bash
# tools/ci/clang_tests.sh [libc++]
# The Debug build with warnings as errors, compiled with clang, and its tests
# but the whole games (build/clang). With libc++, against the standard library
# of macOS (build/libcxx): what libstdc++ brings in by the way must then be
# included by name, and GoogleTest is built from its sources, since Debian's
# libgtest is built for libstdc++.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}

case ${1:-} in
    "") tree=build/clang options=() ;;
    libc++) tree=build/libcxx options=(-DCMAKE_CXX_FLAGS=-stdlib=libc++ -DKESTROVA_GTEST_SOURCE=/usr/src/googletest) ;;
    *) echo "usage: tools/ci/clang_tests.sh [libc++]" >&2; exit 2 ;;
esac
cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Debug -DKESTROVA_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ "${options[@]}"
cmake --build "$tree" -j "$jobs"
(cd "$tree" && ctest --output-on-failure -j "$jobs" -LE integration)
