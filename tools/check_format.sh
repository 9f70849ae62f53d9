#!/usr/bin/env bash
# tools/check_format.sh [BASE]
# Checks that the C++ lines changed since BASE are formatted as .clang-format
# says, and prints the changes clang-format wants when they are not. BASE is by
# default where this branch left main, or the previous commit when the branch
# is main itself. Only changed lines are checked: hand-laid tables elsewhere
# (rows of test cases, aligned scripts) stay as their authors set them.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $formatter ]]; then
    echo "check_format.sh: clang-format is not installed (Debian package clang-format)" >&2
    exit 2
fi

base=${1:-}
if [[ -z $base ]]; then
    base=$(git merge-base HEAD main 2>/dev/null || true)
    [[ -z $base || $base == "$(git rev-parse HEAD)" ]] && base=HEAD~1
fi

if ! git rev-parse --verify -q "$base^{commit}" >/dev/null; then
    echo "check_format.sh: no commit $base to compare with" >&2
    exit 2
fi

wanted=$(git clang-format --binary "$formatter" --extensions cpp,h --diff "$base" -- 2>&1 || true)
case $wanted in
    "no modified files to format" | "clang-format did not modify any files")
        echo "changed lines are formatted (since $(git rev-parse --short "$base"))" ;;
    diff*)
        echo "$wanted"
        echo "check_format.sh: lines changed since $(git rev-parse --short "$base") are not formatted;" \
            "git clang-format $base formats them" >&2
        exit 1 ;;
    *)
        echo "$wanted" >&2
        echo "check_format.sh: git clang-format failed" >&2
        exit 2 ;;
esac
