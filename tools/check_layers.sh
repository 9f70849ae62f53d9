#!/usr/bin/env bash
# tools/check_layers.sh [ROOT]
# The engine's folders include one way: board <- eval <- search -> book ->
# board, and driver on top of all (tests, tools and fuzz may include anything).
# Within driver/ the two protocols' files, xboard_* and uci_*, never include
# each other: what both need lives in the files they share.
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

# The protocol a driver file must not include: uci for xboard_* files,
# xboard for uci_* files; fails for files of neither.
other_protocol() {
    case ${1##*/} in
        xboard_*) echo uci ;;
        uci_*) echo xboard ;;
        *) return 1 ;;
    esac
}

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
        elif other=$(other_protocol "$file") && [[ $target == driver/${other}_* ]]; then
            echo "${file#"$root"/}:$line: one protocol's file may not include the other's \"$target\""
            status=1
        fi
    done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/$layer" | sort)
done
((status == 0)) && echo "includes run one way"
exit $status
