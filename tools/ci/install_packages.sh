#!/usr/bin/env bash
# tools/ci/install_packages.sh
# Installs from Debian's archive the packages the checks need that are not
# there yet, and nothing else: on a machine that has them all it changes
# nothing and needs no network.
set -euo pipefail

# A package, or PACKAGE:COMMAND for one whose program may come from elsewhere:
# that one counts as present when the command is found. A node installed from
# another source brings its own npm, which Debian's npm package conflicts with.
packages=(
    git cmake make g++ clang clang-format libclang-rt-14-dev python3 groff-base
    libgtest-dev googletest libc++-dev libc++abi-dev
    xboard fairymax polyglot stockfish xvfb xauth
    g++-mingw-w64-x86-64 wine wine64
    emscripten nodejs:node npm:npm chromium
)

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for entry in "${packages[@]}"; do
    package=${entry%%:*}
    command=${entry#*:}
    [[ $entry == *:* ]] && command -v "$command" >/dev/null && continue
    installed "$package" || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
    echo "every package is installed"
    exit 0
fi
echo "installing ${missing[*]}"
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
