#!/usr/bin/env bash
# tests/command_line_test.sh KESTROVA
# The program as a shell user and a controller start it: its arguments, the
# choice of protocol by the first command, the bench's closing line, and an
# end at "quit" while a search or an xboard analysis runs and the input stays
# open.
set -uo pipefail
readonly engine=${1:?usage: command_line_test.sh KESTROVA}
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# expect_run NAME EXPECTED_STATUS STDOUT_REGEX STDERR_REGEX -- COMMAND...
# An empty pattern asks nothing of its stream.
expect_run() {
    local name=$1 status=$2 out_pattern=$3 err_pattern=$4
    shift 5
    local out err code
    out=$(mktemp) err=$(mktemp)
    "$@" >"$out" 2>"$err"
    code=$?
    ((code == status)) || fail "$name: exit status $code, expected $status"
    [[ -z $out_pattern ]] || grep -Eq -- "$out_pattern" "$out" || fail "$name: standard output lacks /$out_pattern/: $(head -c 300 "$out")"
    [[ -z $err_pattern ]] || grep -Eq -- "$err_pattern" "$err" || fail "$name: standard error lacks /$err_pattern/: $(head -c 300 "$err")"
    rm -f "$out" "$err"
}

expect_run help 0 '^usage: kestrova \[--elo N\] \[--seed N\] \[--hash MB\] \[--threads N\] \| bench \[DEPTH \[HASH_MB\]\] \| --help \| --version$' '' -- "$engine" --help
expect_run version 0 '^Kestrova 0\.6$' '' -- "$engine" --version
expect_run unknown 2 '' '^usage: kestrova' -- "$engine" --frobnicate
expect_run extra 2 '' '^kestrova: unknown argument --version$' -- "$engine" --version --help
expect_run bench 0 '^[0-9]+ nodes [0-9]+ nps$' '' -- "$engine" bench 2
expect_run bench_depth 2 '' 'bench depth must be a number' -- "$engine" bench 2x
expect_run bench_args 2 '' '^kestrova: unknown argument extra$' -- "$engine" bench 5 16 extra
expect_run help_manual 0 '^The manual page .*man 6 kestrova$' '' -- "$engine" --help
expect_run help_options 0 '^  Move Overhead +0 to 5000, default 30$' '' -- "$engine" --help
expect_run bench_hash 2 '' 'bench hash must be a number of megabytes' -- "$engine" bench 2 lots
expect_run bench_no_table 0 '^[0-9]+ nodes [0-9]+ nps$' '' -- "$engine" bench 2 0

# The last line of the bench is the closing line, with the depth's total.
total=$("$engine" bench 2 | awk '/^depth 2 /{print $4}')
[[ $("$engine" bench 2 | tail -n 1) == "$total nodes "*" nps" ]] || fail "bench: the last line is not the closing line"

# A strength level: a number, clamped into the levels with a word on
# standard error, or refused with the usage; a seed from 1 up.
expect_run elo_garbage 2 '' '^kestrova: --elo needs a whole number' -- "$engine" --elo strong
expect_run elo_missing 2 '' '^usage: kestrova' -- "$engine" --seed 3 --elo
expect_run elo_twice 2 '' 'unknown argument --elo' -- "$engine" --elo 800 --elo 900
expect_run seed_zero 2 '' '^kestrova: --seed needs a whole number from 1' -- "$engine" --elo 800 --seed 0
expect_run elo_clamped 0 '^uciok$' '^kestrova: --elo 50 is taken as 600$' -- bash -c "printf 'uci\nquit\n' | '$engine' --elo 50"
# A table size: a number, clamped into 0 to 4096 megabytes with a word on
# standard error, or refused with the usage.
expect_run hash_garbage 2 '' '^kestrova: --hash needs a whole number' -- "$engine" --hash big
expect_run hash_missing 2 '' '^usage: kestrova' -- "$engine" --elo 900 --hash
expect_run hash_twice 2 '' 'unknown argument --hash' -- "$engine" --hash 1 --hash 2
expect_run hash_clamped 0 '^uciok$' '^kestrova: --hash -1 is taken as 0$' -- bash -c "printf 'uci\nquit\n' | '$engine' --hash -1"
# xboard searches with the table asked for, and plays.
[[ $(printf 'xboard\nprotover 2\nnew\nforce\nsetboard 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1\nsd 5\ngo\n' | timeout 30 "$engine" --hash 8 --elo 1800 | grep -c '^move ') == 1 ]] ||
    fail "xboard with --hash: no move"
# Threads: a number, clamped into 1 to 64 with a word on standard error, or
# refused with the usage. They share the table, so xboard without --hash
# searches on one thread and says so.
expect_run threads_garbage 2 '' '^kestrova: --threads needs a whole number from 1 to 64$' -- "$engine" --threads many
expect_run threads_missing 2 '' '^usage: kestrova' -- "$engine" --hash 8 --threads
expect_run threads_clamped 0 '^uciok$' '^kestrova: --threads 0 is taken as 1$' -- bash -c "printf 'uci\nquit\n' | '$engine' --threads 0"
expect_run threads_without_table 0 '^move ' '^kestrova: Threads 2 share the transposition table, and Hash is 0' \
    -- bash -c "printf 'xboard\nprotover 2\nnew\nforce\nsetboard 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1\nsd 5\ngo\n' | timeout 30 '$engine' --threads 2"
[[ $(printf 'xboard\nprotover 2\nnew\nforce\nsetboard 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1\nsd 7\ngo\n' | timeout 30 "$engine" --threads 4 --hash 8 2>&1 | grep -c '^move ') == 1 ]] ||
    fail "xboard with --threads and --hash: no move"
# Under xboard a level plays its moves, the same ones for the same seed.
xboard_level_game() {
    printf 'xboard\nprotover 2\nnew\nforce\nsetboard r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4\nlevel 0 1 0\ngo\n' |
        timeout 30 "$engine" --elo 700 --seed 5 | grep '^move '
}
first_level_move=$(xboard_level_game)
[[ $first_level_move =~ ^move\ [a-h][1-8][a-h][1-8]$ ]] || fail "xboard level: no move ($first_level_move)"
[[ $(xboard_level_game) == "$first_level_move" ]] || fail "xboard level: another move for the same seed"

# The first command chooses the protocol.
expect_run uci 0 '^uciok$' '' -- bash -c "printf 'uci\nquit\n' | '$engine'"
expect_run uci_blanks 0 '^uciok$' '' -- bash -c "printf ' uci \r\nquit\n' | '$engine'"
expect_run xboard 0 '^feature myname="Kestrova 0.6" setboard=1 variants="normal" done=1$' '' \
    -- bash -c "printf 'xboard\nprotover 2\nquit\n' | '$engine'"
expect_run not_uci 0 '^Unknown command: ucinewgame$' '' -- bash -c "printf 'ucinewgame\nuci\n' | '$engine'"

# "quit" during a search ends the program although the input stays open:
# the reader thread, blocked on it, must not hold the program up.
# quit_while_searching NAME FIRST_LINES LINE_DURING_THE_SEARCH ANSWER_TO_IT NEVER
# sends the first lines, then a line the engine answers while it searches,
# then "quit"; the output must hold the answer and no line matching NEVER.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
quit_while_searching() {
    local name=$1 first=$2 during=$3 answer=$4 never=$5
    rm -f "$work/input"
    mkfifo "$work/input"
    "$engine" <"$work/input" >"$work/output" &
    local engine_pid=$!
    exec 3>"$work/input"
    printf '%b' "$first" >&3
    sleep 1
    printf '%s\n' "$during" >&3
    sleep 0.5
    printf 'quit\n' >&3
    for ((tenths = 0; tenths < 200; ++tenths)); do
        kill -0 "$engine_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$engine_pid" 2>/dev/null; then
        fail "$name: the program did not end"
        kill "$engine_pid"
    fi
    wait "$engine_pid"
    local code=$?
    exec 3>&-
    ((code == 0)) || fail "$name: exit status $code"
    grep -Eq "$answer" "$work/output" || fail "$name: no answer to $during while searching"
    grep -Eq "$never" "$work/output" && fail "$name: a line matching /$never/ was printed"
}
quit_while_searching "quit during a search" 'uci\nposition startpos\ngo infinite\n' isready '^readyok$' '^bestmove'
quit_while_searching "quit during a search on four threads" 'uci\nsetoption name Threads value 4\nposition startpos\ngo infinite\n' \
    isready '^readyok$' '^bestmove'
quit_while_searching "quit during an xboard analysis" 'xboard\nnew\nforce\nanalyze\n' . '^stat01: ' '^move '

# within_seconds SECONDS COMMAND... runs the command, ended if it is still
# running after that many seconds (GNU's timeout is not everywhere: macOS has
# none). The command keeps this shell's standard input, which a background
# job would otherwise lose to /dev/null.
within_seconds() {
    local seconds=$1
    shift
    "$@" <&0 &
    local command_pid=$!
    (sleep "$seconds" && kill "$command_pid") >/dev/null 2>&1 &
    local watchdog_pid=$!
    wait "$command_pid"
    local code=$?
    kill "$watchdog_pid" 2>/dev/null
    return $code
}

# Without "quit", the end of input ends a UCI run too, answering the search first.
output=$(printf 'uci\nposition startpos moves e2e4\ngo depth 2\n' | within_seconds 30 "$engine")
grep -Eq '^bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?$' <<<"$output" || fail "end of input: no bestmove"

((failures == 0)) && echo "every check passed"
((failures == 0))
