#!/bin/bash
# Compares Kestrova's search speed with that of HoiChess, Fairy-Max and
# Phalanx. Each engine in turn, alone and pinned to one core, is given the
# start position and the middlegame r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/
# PPPBBPPP/R3K2R w KQkq - over the xboard protocol and told to think for about
# SECONDS. The last thinking line before its move gives the nodes and the
# time it reports; the table shows the nodes per second of every run and how
# many times faster (above 1) or slower (below 1) Kestrova searched.
#
#   tools/compare_speed.sh [-t SECONDS] [-k KESTROVA] [-o DIR]
#
#   -t SECONDS  thinking time per engine and position, whole seconds (default 10)
#   -k KESTROVA path of the kestrova binary (default build/release/kestrova)
#   -o DIR      where each run's transcript is kept (default: a fresh
#               directory under /tmp); the engines also run in it, so any file
#               they write lands there and not in the work tree
#
# Nothing is installed: an opponent that is missing is named, with the Debian
# package that brings it, and left out.
#
# Exit status: 0 when every engine that is installed gave a thinking line and a
# move for every position it was given; 1 when a run failed or Kestrova is
# missing; 2 for bad arguments.

set -u

SCRIPT_PATH=$(readlink -f "${BASH_SOURCE[0]}")
readonly SCRIPT_PATH
REPO_DIR=$(dirname "$(dirname "$SCRIPT_PATH")")
readonly REPO_DIR
# Debian installs its chess engines in the games folder, which root's PATH
# leaves out.
export PATH="$PATH:/usr/games"

readonly PEERS=(hoichess fairymax phalanx)
readonly POSITION_NAMES=(start middlegame)
readonly POSITION_FENS=(
    'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'
    'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1'
)
# How long an engine may take to announce its features after "protover 2".
readonly FEATURE_WAIT_SECONDS=10

usage() {
    sed -n '10,16p' "$SCRIPT_PATH" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

THINK_SECONDS=10
KESTROVA=$REPO_DIR/build/release/kestrova
LOG_DIR=
while getopts 't:k:o:h' option; do
    case $option in
        t) THINK_SECONDS=$OPTARG ;;
        k) KESTROVA=$OPTARG ;;
        o) LOG_DIR=$OPTARG ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
(($# == 0)) || usage
[[ $THINK_SECONDS =~ ^[1-9][0-9]*$ ]] || usage
[[ -n $LOG_DIR ]] || LOG_DIR=$(mktemp -d /tmp/compare_speed.XXXXXX)
mkdir -p "$LOG_DIR" || exit 2
LOG_DIR=$(readlink -f "$LOG_DIR")
readonly THINK_SECONDS LOG_DIR
KESTROVA=$(readlink -f "$KESTROVA")
readonly KESTROVA

# Every run is pinned to the first core, so no engine gets a second one and
# none is slowed by being moved between cores.
PIN=()
command -v taskset >/dev/null && PIN=(taskset -c 0)
readonly PIN

NOTES=()
note() {
    NOTES+=("$*")
}

# The command line of an engine in xboard mode. Phalanx is kept from its book
# and its learning file, and its fixed-time switch makes it use the whole
# thinking time: its own "st" handling treats the time as an average and
# stops after a fraction of it.
engine_command() {
    case $1 in
        kestrova) echo "$KESTROVA" ;;
        hoichess) echo "hoichess --xboard" ;;
        fairymax) echo "fairymax" ;;
        phalanx) echo "phalanx -l- -b- -f $THINK_SECONDS" ;;
    esac
}

# Commands sent before the game starts. HoiChess answers from its opening book
# even after "setboard", which would leave the start position unsearched.
engine_setup_commands() {
    case $1 in
        hoichess) echo "book close" ;;
    esac
}

# The time setting that makes the engine think for about THINK_SECONDS.
# Kestrova and Fairy-Max both take a share of a sudden-death clock (Kestrova a
# thirtieth), and both stop far short of "st N", so they get the same clock of
# thirty thinking times. HoiChess keeps to "st N" and ends its search there.
# Phalanx's time is on its command line.
engine_time_commands() {
    local clock_seconds=$((30 * THINK_SECONDS))
    case $1 in
        kestrova | fairymax)
            printf 'level 0 %d:%02d 0\n' $((clock_seconds / 60)) $((clock_seconds % 60))
            echo "time $((clock_seconds * 100))"
            echo "otim $((clock_seconds * 100))"
            ;;
        hoichess) echo "st $THINK_SECONDS" ;;
    esac
}

# The Debian package of each opponent and its binary happen to share a name.
missing_engines() {
    local engine
    for engine in "${PEERS[@]}"; do
        command -v "$engine" >/dev/null || echo "$engine"
    done
}

# Prints the 64 squares of a FEN's placement field, a8 first and h1 last, one
# character each, with "." for an empty square.
expand_placement() {
    local placement=${1//\//} square_text='' char
    local i
    for ((i = 0; i < ${#placement}; i++)); do
        char=${placement:i:1}
        if [[ $char == [1-8] ]]; then
            square_text+=$(printf '%*s' "$char" '' | tr ' ' '.')
        else
            square_text+=$char
        fi
    done
    echo "$square_text"
}

square_name() {
    local index=$1 files=abcdefgh
    echo "${files:index % 8:1}$((8 - index / 8))"
}

# The castling rights that edit mode grants: every king and rook still on
# its starting square is taken to be unmoved.
castling_implied_by_placement() {
    local squares=$1 rights=''
    [[ ${squares:60:1} == K && ${squares:63:1} == R ]] && rights+=K
    [[ ${squares:60:1} == K && ${squares:56:1} == R ]] && rights+=Q
    [[ ${squares:4:1} == k && ${squares:7:1} == r ]] && rights+=k
    [[ ${squares:4:1} == k && ${squares:0:1} == r ]] && rights+=q
    echo "${rights:--}"
}

# Edit mode, the protocol's way to set a position for an engine without
# "setboard", has no side to move, no castling field and no en-passant
# square: after "new" and "force" White is to move, and the castling rights
# are those the placement implies. A FEN that says otherwise cannot be sent.
edit_can_express() {
    local fen=$1 placement side castling en_passant
    read -r placement side castling en_passant _ <<<"$fen"
    [[ $side == w && $en_passant == - ]] &&
        [[ $castling == "$(castling_implied_by_placement "$(expand_placement "$placement")")" ]]
}

# The edit-mode commands for a FEN's placement: "#" clears the board, White's
# men come first, "c" turns to Black, whose men are also named in capitals.
edit_commands() {
    local squares index piece colour
    squares=$(expand_placement "${1%% *}")
    echo "edit"
    echo "#"
    for colour in white black; do
        [[ $colour == black ]] && echo "c"
        for ((index = 0; index < 64; index++)); do
            piece=${squares:index:1}
            [[ $piece == . ]] && continue
            if [[ $colour == white && $piece == [A-Z] ]] || [[ $colour == black && $piece == [a-z] ]]; then
                echo "${piece^^}$(square_name "$index")"
            fi
        done
    done
    echo "."
}

# Reads the engine's next line into LINE, waiting until the wall-clock
# deadline (seconds since the epoch); fails at the deadline or at the end of
# the engine's output. Each line is kept in the run's transcript.
read_engine_line() {
    local deadline=$1 left
    left=$(awk -v d="$deadline" -v n="$EPOCHREALTIME" 'BEGIN { l = d - n; printf "%.3f", (l > 0 ? l : 0) }')
    [[ $left == 0.000 ]] && return 1
    IFS= read -r -t "$left" -u "$FROM_ENGINE" LINE || return 1
    LINE=${LINE%$'\r'}
    printf '< %s\n' "$LINE" >>"$TRANSCRIPT"
}

send() {
    local line
    for line in "$@"; do
        printf '%s\n' "$line" >&"$TO_ENGINE"
        printf '> %s\n' "$line" >>"$TRANSCRIPT"
    done
}

# A thinking line: depth (HoiChess and others may mark it with a trailing
# "." or "&"), score, centiseconds, nodes, then the principal variation.
is_thinking_line() {
    [[ $1 =~ ^[[:space:]]*[0-9]+[.\&]?[[:space:]]+[-+]?[0-9]+[[:space:]]+[0-9]+[[:space:]]+[0-9]+([[:space:]]|$) ]]
}

# Starts the engine with its input and output on two named pipes, so that
# this shell can talk to it line by line; every run is wrapped in timeout.
start_engine() {
    local engine=$1 run_dir=$2 limit=$3
    local -a command
    read -r -a command <<<"$(engine_command "$engine")"
    ENGINE_DIR=$run_dir
    rm -f "$run_dir/to_engine" "$run_dir/from_engine"
    mkfifo "$run_dir/to_engine" "$run_dir/from_engine"
    (cd "$run_dir" && exec timeout --kill-after=5 "$limit" "${PIN[@]}" "${command[@]}" \
        <to_engine >from_engine 2>&1) &
    ENGINE_PID=$!
    exec {TO_ENGINE}>"$run_dir/to_engine" {FROM_ENGINE}<"$run_dir/from_engine"
}

# Says goodbye, keeps whatever the engine still prints, waits for it to end
# (the timeout around it ends it if it lingers) and removes the pipes.
stop_engine() {
    local deadline
    send quit
    exec {TO_ENGINE}>&-
    deadline=$(awk -v n="$EPOCHREALTIME" 'BEGIN { printf "%.3f", n + 5 }')
    while read_engine_line "$deadline"; do :; done
    exec {FROM_ENGINE}<&-
    wait "$ENGINE_PID" 2>/dev/null
    rm -f "$ENGINE_DIR/to_engine" "$ENGINE_DIR/from_engine"
}

# Reads the feature lines up to "done=1" and leaves them in FEATURES. An
# engine that never says done=1 is given up on after FEATURE_WAIT_SECONDS, as
# xboard does with engines that announce nothing.
read_features() {
    local deadline
    deadline=$(awk -v n="$EPOCHREALTIME" -v w="$FEATURE_WAIT_SECONDS" 'BEGIN { printf "%.3f", n + w }')
    FEATURES=''
    while read_engine_line "$deadline"; do
        [[ $LINE == feature* ]] && FEATURES+=" ${LINE#feature}"
        [[ $LINE =~ (^|[[:space:]])done=1 ]] && return 0
    done
    return 1
}

# One engine on one position. On success sets RUN_DEPTH, RUN_NODES,
# RUN_CENTISECONDS (from the last thinking line), RUN_WALL (seconds from "go"
# to the move) and RUN_MOVE.
run_engine() {
    local engine=$1 position=$2 fen=$3
    local run_dir=$LOG_DIR/$engine-$position limit go_time deadline last_line='' fields
    local -a setup_commands position_commands time_commands
    mkdir -p "$run_dir"
    TRANSCRIPT=$run_dir/transcript.txt
    : >"$TRANSCRIPT"
    limit=$((3 * THINK_SECONDS + FEATURE_WAIT_SECONDS + 30))
    RUN_MOVE=''

    start_engine "$engine" "$run_dir" "$limit"
    send xboard "protover 2"
    read_features || note "$engine sent no feature line with done=1 within ${FEATURE_WAIT_SECONDS} s; carried on anyway"

    if [[ $FEATURES =~ (^|[[:space:]])setboard=1 ]]; then
        position_commands=("setboard $fen")
    elif edit_can_express "$fen"; then
        mapfile -t position_commands < <(edit_commands "$fen")
    else
        note "$engine: no setboard, and edit mode cannot set $fen; position skipped"
        stop_engine
        return 2
    fi
    mapfile -t setup_commands < <(engine_setup_commands "$engine")
    mapfile -t time_commands < <(engine_time_commands "$engine")

    send "${setup_commands[@]}" new force post "${position_commands[@]}" "${time_commands[@]}"
    go_time=$EPOCHREALTIME
    send go
    deadline=$(awk -v n="$go_time" -v l="$limit" 'BEGIN { printf "%.3f", n + l }')
    while read_engine_line "$deadline"; do
        if is_thinking_line "$LINE"; then
            last_line=$LINE
        elif [[ $LINE =~ ^move[[:space:]]+([^[:space:]]+) ]]; then
            RUN_MOVE=${BASH_REMATCH[1]}
            break
        fi
    done
    RUN_WALL=$(awk -v s="$go_time" -v n="$EPOCHREALTIME" 'BEGIN { printf "%.2f", n - s }')
    stop_engine

    if [[ -z $RUN_MOVE ]]; then
        note "$engine on $position: no move within $limit s (see $TRANSCRIPT)"
        return 1
    fi
    if [[ -z $last_line ]]; then
        note "$engine on $position: played $RUN_MOVE without a thinking line (see $TRANSCRIPT)"
        return 1
    fi
    read -r -a fields <<<"$last_line"
    RUN_DEPTH=${fields[0]%[.&]}
    RUN_CENTISECONDS=${fields[2]}
    RUN_NODES=${fields[3]}
    [[ ${position_commands[0]} == edit ]] && note "$engine on $position: no setboard, position set in edit mode"
    return 0
}

nodes_per_second() {
    awk -v n="$1" -v cs="$2" 'BEGIN { if (cs > 0) printf "%.0f", n * 100 / cs; else print "-" }'
}

# Kestrova's nodes per second over the peer's, with two decimals.
speed_ratio() {
    awk -v k="$1" -v p="$2" 'BEGIN { if (k != "" && k != "-" && p != "-" && p > 0) printf "%.2f", k / p; else print "-" }'
}

# Notes for runs whose time is far from the one asked for: a move long after
# it, or a last finished iteration that ended early on.
check_timing() {
    local engine=$1 position=$2
    awk -v w="$RUN_WALL" -v t="$THINK_SECONDS" 'BEGIN { exit !(w > 1.5 * t + 1) }' &&
        note "$engine on $position: moved after $RUN_WALL s, asked for about $THINK_SECONDS s"
    awk -v cs="$RUN_CENTISECONDS" -v t="$THINK_SECONDS" 'BEGIN { exit !(cs < 50 * t) }' &&
        note "$engine on $position: last thinking line at $(awk -v cs="$RUN_CENTISECONDS" 'BEGIN { printf "%.2f", cs / 100 }') s (move after $RUN_WALL s), so its speed is measured over that part only"
}

main() {
    local missing engine index position status=0
    local -a engines=(kestrova)
    local -A kestrova_nps=()

    if [[ ! -x $KESTROVA ]]; then
        echo "compare_speed.sh: no Kestrova binary at $KESTROVA (build it with: make build)" >&2
        exit 1
    fi
    missing=$(missing_engines)
    for engine in "${PEERS[@]}"; do
        grep -qx "$engine" <<<"$missing" || engines+=("$engine")
    done
    if [[ -n $missing ]]; then
        echo "Missing engines, left out: $(echo $missing) (not found in PATH or /usr/games;" \
            "Debian packages: apt-get install -y $(echo $missing))"
    fi
    ((${#PIN[@]})) || note "taskset not found: runs are not pinned to one core"

    echo "Thinking time: about $THINK_SECONDS s per engine and position, one engine at a time${PIN:+, pinned to core 0}"
    for index in "${!POSITION_NAMES[@]}"; do
        printf '  %-10s %s\n' "${POSITION_NAMES[index]}" "${POSITION_FENS[index]}"
    done
    echo "Transcripts: $LOG_DIR"
    echo
    printf '%-9s %-10s %5s %11s %8s %11s %9s %8s %6s\n' \
        engine position depth nodes seconds nodes/s "kes/peer" "move s" move
    for engine in "${engines[@]}"; do
        for index in "${!POSITION_NAMES[@]}"; do
            position=${POSITION_NAMES[index]}
            run_engine "$engine" "$position" "${POSITION_FENS[index]}"
            case $? in
                0) ;;
                2) continue ;;
                *)
                    status=1
                    printf '%-9s %-10s %s\n' "$engine" "$position" "failed"
                    continue
                    ;;
            esac
            local nps ratio seconds
            nps=$(nodes_per_second "$RUN_NODES" "$RUN_CENTISECONDS")
            [[ $engine == kestrova ]] && kestrova_nps[$position]=$nps
            ratio=$(speed_ratio "${kestrova_nps[$position]:-}" "$nps")
            seconds=$(awk -v cs="$RUN_CENTISECONDS" 'BEGIN { printf "%.2f", cs / 100 }')
            printf '%-9s %-10s %5s %11s %8s %11s %9s %8s %6s\n' "$engine" "$position" "$RUN_DEPTH" \
                "$RUN_NODES" "$seconds" "$nps" "$ratio" "$RUN_WALL" "$RUN_MOVE"
            check_timing "$engine" "$position"
        done
    done
    echo
    echo "nodes and seconds: the last thinking line before the move; kes/peer: Kestrova's"
    echo "nodes per second over the engine's on the same position; move s: wall time from go to move."
    if ((${#NOTES[@]})); then
        echo
        echo "Notes:"
        printf '  - %s\n' "${NOTES[@]}"
    fi
    return "$status"
}

main
