#!/usr/bin/env bash
# tools/check_layers.sh [ROOT]
# The engine's folders include one way: board <- eval <- search -> book ->
# board, and driver on top of all (tests, tools and fuzz may include anything).
# Prints every include that runs the wrong way and exits 1 if there is one.
# Includes name their folder ("board/types.h"); one without a folder, or
# climbing out with "..", counts as wrong too.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}

layers=(board eval book search driver)
declare -A may_include=(
    [board]="board"
    [eval]="board eval"
    [book]="board book"
    [search]="board eval book search"
    [driver]="board eval book search driver"
)

status=0
for layer in "${layers[@]}"; do
    [[ -d $root/$layer ]] || continue
    while IFS=: read -r file line text; do
        target=${text#*\"}
        target=${target%%\"*}
        folder=${target%%/*}
        if [[ $target != */* || $target == *..* || " ${may_include[$layer]} " != *" $folder "* ]]; then
            echo "${file#"$root"/}:$line: $layer/ may not include \"$target\""
            status=1
        fi
    done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/$layer" | sort)
done
((status == 0)) && echo "includes run one way"
exit $status
