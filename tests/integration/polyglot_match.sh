#!/bin/bash
# Kestrova over UCI in xboard: polyglot, Debian's adaptor that makes a UCI
# engine look like an xboard engine, drives it, and tools/match.py plays the
# pair against Fairy-Max. Every UCI command the engine hears comes from a
# program written elsewhere.
#
#   tests/integration/polyglot_match.sh KESTROVA DIR [MATCH OPTIONS...]
#
# Exits as tools/match.py does (77 when something is not installed), and
# fails besides when the engine refused anything polyglot sent it.
set -u
readonly SKIPPED=77
export PATH="$PATH:/usr/games"

# absolute_path FILE: the file's path from the root (readlink -f is GNU's).
absolute_path() {
    (cd "$(dirname "$1")" && printf '%s/%s\n' "$(pwd -P)" "$(basename "$1")")
}

engine=$(absolute_path "${1:?usage: polyglot_match.sh KESTROVA DIR [MATCH OPTIONS...]}")
dir=${2:?usage: polyglot_match.sh KESTROVA DIR [MATCH OPTIONS...]}
shift 2
command -v polyglot >/dev/null || { echo "SKIPPED: polyglot is not installed (apt-get install polyglot)"; exit $SKIPPED; }
command -v python3 >/dev/null || { echo "SKIPPED: python3 is not installed"; exit $SKIPPED; }

mkdir -p "$dir"
dir=$(cd "$dir" && pwd -P)
rm -f "$dir"/job*/polyglot.log

# Polyglot's own book stays off, so the moves are the engine's; its log, in
# the working directory xboard gives each engine, keeps the UCI dialogue.
cat >"$dir/kestrova-uci.ini" <<INI
[PolyGlot]
EngineName = Kestrova UCI
EngineCommand = $engine
EngineDir = $dir
Book = false
Log = true
LogFile = polyglot.log
[Engine]
INI
cat >"$dir/kestrova-uci" <<LAUNCH
#!/bin/sh
exec polyglot "$dir/kestrova-uci.ini"
LAUNCH
chmod +x "$dir/kestrova-uci"

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
python3 "$script_dir/../../tools/match.py" "$@" -o "$dir/match" "$dir/kestrova-uci" fairymax
status=$?
((status == SKIPPED)) && exit $SKIPPED

# The engine's refusals reach polyglot as info strings; a sound dialogue has
# none, and every go must have been answered. The book's report of its one
# line cut short comes the same way whenever a game walks into that line, and
# so does the name of every book move played: neither is a refusal.
logs=("$dir"/match/job*/polyglot.log)
if [[ -f ${logs[0]} ]]; then
    refusals=$(grep -ah 'Engine->Adapter: info string' "${logs[@]}" | grep -av -e 'info string Book error:' -e 'info string book move ')
    if [[ -n $refusals ]]; then
        echo "FAILED: Kestrova refused what polyglot sent:"
        echo "$refusals" | head -20
        status=1
    fi
    gos=$(grep -ahc 'Adapter->Engine: go' "${logs[@]}" | awk '{ s += $1 } END { print s + 0 }')
    answers=$(grep -ahc 'Engine->Adapter: bestmove' "${logs[@]}" | awk '{ s += $1 } END { print s + 0 }')
    echo "polyglot sent go $gos times; Kestrova answered bestmove $answers times"
    ((gos > 0)) || { echo "FAILED: polyglot never sent go"; status=1; }
    # With pondering on (-p), polyglot has Kestrova think on the opponent's
    # time: "go ponder" on the move its bestmove expected, then "ponderhit"
    # when the opponent played it.
    if [[ " $* " == *" -p "* ]]; then
        ponders=$(grep -ahcE 'Adapter->Engine: go( .*)? ponder( |$)' "${logs[@]}" | awk '{ s += $1 } END { print s + 0 }')
        hits=$(grep -ahc 'Adapter->Engine: ponderhit' "${logs[@]}" | awk '{ s += $1 } END { print s + 0 }')
        echo "polyglot had Kestrova ponder $ponders times, $hits of them on the move played"
        ((ponders > 0 && hits > 0)) || { echo "FAILED: Kestrova never pondered"; status=1; }
    fi
else
    echo "FAILED: no polyglot log in $dir/match"
    status=1
fi
exit $status
