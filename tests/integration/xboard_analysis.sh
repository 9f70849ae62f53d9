#!/bin/bash
# Kestrova in xboard's analysis mode, on a virtual X display: xboard starts
# it with -initialMode Analysis, sends "analyze" and then "." every two
# seconds, and its debug log records both sides of the conversation.
#
#   tests/integration/xboard_analysis.sh ENGINE DIR [SECONDS [FEN]]
#
# Passes when, after "analyze", the engine posts thinking lines, answers the
# status requests with stat01 lines, answers none of the commands xboard sent
# from then on with "Unknown command" and announces no move. With FEN, a
# position with no legal move, xboard loads it first (with setboard), and the
# engine must instead say once that the game has ended and post nothing.
# Exit status 77 (skipped) when xboard, xvfb-run or timeout (GNU's) is not
# installed.

set -u
export PATH="$PATH:/usr/games"

engine=$(cd "$(dirname "${1:?engine path}")" && printf '%s/%s\n' "$(pwd -P)" "$(basename "$1")")
readonly engine dir=${2:?output directory} seconds=${3:-7} fen=${4:-}

for program in xboard xvfb-run timeout; do
    command -v "$program" >/dev/null || { echo "SKIPPED: $program is not installed"; exit 77; }
done

rm -rf "$dir"
mkdir -p "$dir/home"
log="$dir/xboard.log"
position=()
if [[ -n $fen ]]; then
    echo "$fen" >"$dir/position.fen"
    position=(-lpf "$dir/position.fen")
fi
# A private HOME and no saved settings, so nothing from an earlier run or the
# user's set-up changes what xboard sends. The timeout ends xboard, which
# then sends "exit" and "quit".
HOME="$dir/home" timeout --kill-after=10 "$seconds" \
    xvfb-run -a xboard -fcp "$engine" -fd "$dir" "${position[@]}" -initialMode Analysis \
    -saveSettingsOnExit false -debug -nameOfDebugFile "$log" >"$dir/xboard.out" 2>&1

# The log's engine lines read "TIME >first : TEXT" (sent to the engine) and
# "TIME <first : TEXT" (from it); only what follows "analyze" matters here.
conversation="$dir/analysis.txt"
sed -n '/>first : analyze$/,$p' "$log" | sed -n 's/^[0-9]* \([<>]\)first : /\1/p' >"$conversation"

failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

[[ -s $conversation ]] || fail "xboard never sent analyze (see $log)"
thinking=$(grep -cE '^<[0-9]+ -?[0-9]+ [0-9]+ [0-9]+( [a-h][1-8][a-h][1-8][nbrq]?)+$' "$conversation")
requests=$(grep -cx '>\.' "$conversation")
answers=$(grep -cE '^<stat01: [0-9]+ [0-9]+ [0-9]+ [0-9]+ [0-9]+( [a-h][1-8][a-h][1-8][nbrq]?)?$' "$conversation")
results=$(grep -cE '^<(1-0|0-1|1/2-1/2) \{' "$conversation")
echo "after analyze: $thinking thinking lines, $results result lines, $requests status requests, $answers stat01 answers"
if [[ -n $fen ]]; then
    ((results == 1)) || fail "the end of the game was said $results times, not once"
    ((thinking == 0)) || fail "a position with no legal move was searched"
else
    ((results == 0)) || fail "the initial position was called a game end"
    ((thinking >= 3)) || fail "too few thinking lines"
fi
((requests >= 2)) || fail "xboard sent too few status requests to judge"
# The last request may meet the end of the session before its answer is logged.
((answers >= requests - 1 && answers >= 1)) || fail "status requests went unanswered"
if grep -q '^<move ' "$conversation"; then fail "a move was announced while analysing"; fi
while IFS= read -r sent; do
    if grep -qxF "<Unknown command: $sent" "$conversation"; then fail "\"$sent\" is an unknown command"; fi
done < <(sed -n 's/^>//p' "$conversation" | sort -u)

if ((failed)); then
    echo "--- xboard's own output:"
    head -20 "$dir/xboard.out"
    echo "--- the conversation after analyze:"
    head -40 "$conversation"
    exit 1
fi
echo "PASSED"
