#!/bin/bash
# Plays Kestrova against another xboard engine inside xboard itself, on a
# virtual X display, and reports how the games ended.
#
#   tools/match.sh [-n GAMES] [-m MOVES] [-t TIME] [-j JOBS] [-o DIR] [-T SECS] [-r] ENGINE OPPONENT
#
#   ENGINE    path of the kestrova binary (played as xboard's first engine)
#   OPPONENT  fairymax, phalanx, gnuchess, hoichess, sjeng, or the command line
#             of any other xboard engine
#   -n GAMES  games to play, colours alternating (default 10)
#   -m MOVES  moves per time control (default 40)
#   -t TIME   time per control as minutes or minutes:seconds (default 1:00)
#   -j JOBS   xboard instances run side by side, each with its own engine pair
#             (default 1); the games are shared out between them in pairs
#   -o DIR    where the games, logs and engine records are kept (default: a
#             fresh directory under /tmp); an earlier match there is replaced
#   -T SECS   wall-clock limit of each xboard instance (default: from the games
#             and the time control)
#   -r        play nothing: report again on the match already in DIR (given
#             with -o and the options it was started with), say one cut short
#
# Exit status: 0 when every game ended with a proper result and Kestrova lost
# none on time, by an illegal move, by a crash or by a protocol error; 1 when
# any of that happened; 2 for bad arguments; 77 when xboard, xvfb-run or the
# opponent is not installed (the match is then skipped, not failed).

set -u

SCRIPT_PATH=$(readlink -f "${BASH_SOURCE[0]}")
readonly SCRIPT_PATH
readonly SKIPPED=77
# Debian installs xboard and its engines in the games folder, which root's
# PATH leaves out.
export PATH="$PATH:/usr/games"

usage() {
    sed -n '5,20p' "$SCRIPT_PATH" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

skip() {
    echo "SKIPPED: $*"
    exit "$SKIPPED"
}

# The opponents Debian packages, with the switches that put them in xboard
# mode and keep them from writing learning files into the match directory.
opponent_command() {
    case "$1" in
        fairymax) echo "fairymax" ;;
        phalanx) echo "phalanx -l-" ;;
        gnuchess) echo "gnuchess --xboard" ;;
        hoichess) echo "hoichess --xboard" ;;
        sjeng) echo "sjeng" ;;
        *) echo "$1" ;;
    esac
}

time_control_seconds() {
    local minutes=${1%%:*} seconds=0
    [[ $1 == *:* ]] && seconds=${1#*:}
    echo $((10#$minutes * 60 + 10#$seconds))
}

# Writes the launcher that xboard starts in place of an engine, with the
# engine's command line beside it, one argument a line. The launcher runs the
# engine as its child and passes on xboard's SIGINT (sent before each move the
# engine is given) and SIGTERM (sent with "quit" at the end of every game), so
# the engine sees exactly the signals it would see without the launcher. It
# records in its working directory, which xboard sets to the instance's
# directory, how the engine ended: exit status 0, or death by SIGTERM after
# xboard sent it, is a normal end; anything else is a crash. It is Perl
# because Perl's waitpid survives the forwarded signals with the child's true
# status, which bash's wait does not always report.
write_launcher() {
    local file=$1 role=$2
    shift 2
    printf '%s\n' "$@" >"$file.command"
    {
        echo '#!/usr/bin/perl'
        echo "my \$role = '$role';"
        cat <<'EOF'
use strict;
use warnings;
use Errno qw(EINTR);

open(my $command_file, '<', "$0.command") or die "no command for $0: $!";
chomp(my @command = <$command_file>);
close($command_file);

sub record {
    open(my $log, '>>', 'engines.txt') or return;
    print $log "@_\n";
    close($log);
}

# The handlers are in place before the fork; exec gives the engine back the
# default dispositions.
my ($pid, $terminated) = (0, 0);
$SIG{INT} = sub { kill 'INT', $pid if $pid };
$SIG{TERM} = sub { $terminated = 1; kill 'TERM', $pid if $pid };
$pid = fork() // die "fork: $!";
if ($pid == 0) {
    open(STDERR, '>>', "$role.stderr");
    exec { $command[0] } @command or exit 127;
}
record('start', $role, $pid, $$);
my $reaped;
do { $reaped = waitpid($pid, 0) } until $reaped == $pid || ($reaped == -1 && $! != EINTR);
my $status = $? & 127 ? 128 + ($? & 127) : $? >> 8;
record('end', $role, $pid, $status, $terminated);
EOF
    } >"$file"
    chmod +x "$file"
}

# One xboard instance: a match of $2 games in directory $1, each game with
# fresh engine processes so that one crash cannot hang the rest.
play_instance() {
    local dir=$1 games=$2
    mkdir -p "$dir/home"
    (
        cd "$dir" || exit 1
        # A private HOME and no saved settings: nothing from an earlier run or
        # from the user's xboard set-up can change the games.
        HOME="$dir/home" timeout --kill-after=20 "$MATCH_INSTANCE_TIMEOUT" \
            xboard -noGUI -saveSettingsOnExit false -xexit \
            -mg "$games" -mps "$MATCH_MOVES" -tc "$MATCH_TIME" -autoflag -xponder \
            -testClaims true -checkMates true -materialDraws true \
            -fcp "\"$MATCH_DIR/launch-kestrova\"" -fd "$dir" \
            -scp "\"$MATCH_DIR/launch-opponent\"" -sd "$dir" \
            -xreuse -xreuse2 -matchPause 500 -soundProgram "" \
            -firstComputerString "" -secondComputerString "" \
            -sgf games.pgn -debug -nameOfDebugFile xboard.log \
            >xboard.out 2>&1
        echo $? >xboard.status
    )
}

# Runs inside xvfb-run: every instance shares the one virtual display.
play_all_instances() {
    local job
    for job in $(seq 1 "$MATCH_JOBS"); do
        play_instance "$MATCH_DIR/job$job" "$(games_of_instance "$job")" &
    done
    wait
}

# Games are dealt out in pairs so that each instance, which starts with
# Kestrova as white, plays both colours equally often.
games_of_instance() {
    local job=$1 pairs=$((MATCH_GAMES / 2)) games
    games=$((2 * (pairs / MATCH_JOBS)))
    ((job <= pairs % MATCH_JOBS)) && games=$((games + 2))
    ((job == MATCH_JOBS && MATCH_GAMES % 2 == 1)) && games=$((games + 1))
    echo "$games"
}

# An engine left running after xboard was stopped by the time limit is ended
# by its recorded process id, provided that process still works in the
# instance's directory (and so is not a later process given the same id).
end_stray_engines() {
    local job_dir pid
    for job_dir in "$MATCH_DIR"/job*; do
        [[ -f $job_dir/engines.txt ]] || continue
        awk '$1 == "start" { alive[$3] = $4 } $1 == "end" { delete alive[$3] }
             END { for (p in alive) print p; for (p in alive) print alive[p] }' "$job_dir/engines.txt" |
            while read -r pid; do
                [[ $(readlink "/proc/$pid/cwd" 2>/dev/null) == "$job_dir" ]] && kill "$pid"
            done
    done
}

# One tab-separated line per game: instance, round, white, black, result and
# the comment that xboard wrote before the result (how the game ended).
pgn_games() {
    local job_dir job
    for job_dir in "$MATCH_DIR"/job*; do
        job=${job_dir##*/}
        [[ -f $job_dir/games.pgn ]] || continue
        awk -v job="$job" '
            function flush() {
                if (!in_game) return
                comment = ""
                if (match(moves, /\{[^{}]*\}[ ]*(1-0|0-1|1\/2-1\/2|\*)[ ]*$/)) {
                    comment = substr(moves, RSTART + 1)
                    sub(/\}[^}]*$/, "", comment)
                }
                printf "%s\t%s\t%s\t%s\t%s\t%s\n", job, round, white, black, result, comment
                in_game = 0
            }
            function tag(line) { sub(/^\[[A-Za-z]+ "/, "", line); sub(/"\][ \r]*$/, "", line); return line }
            /^\[Event / { flush(); in_game = 1; moves = ""; round = white = black = ""; result = "*" }
            /^\[Round / { round = tag($0) }
            /^\[White / { white = tag($0) }
            /^\[Black / { black = tag($0) }
            /^\[Result / { result = tag($0) }
            !/^\[/ { moves = moves " " $0 }
            END { flush() }
        ' "$job_dir/games.pgn"
    done
}

# Adds Kestrova's side and the verdict of each game to the lines of pgn_games.
# xboard's first engine, Kestrova, plays white in the odd rounds of a match.
classify_games() {
    awk -F '\t' -v OFS='\t' '
        {
            side = ($2 % 2 == 1) ? "white" : "black"
            won = (side == "white") ? "1-0" : "0-1"
            lost = (side == "white") ? "0-1" : "1-0"
            if ($5 == won) outcome = "win"
            else if ($5 == lost) outcome = "loss"
            else if ($5 == "1/2-1/2") outcome = "draw"
            else outcome = "unfinished"
            how = "normal"
            if ($6 ~ /wins on time/) how = "time"
            else if ($6 ~ /[Ff]orfeit due to invalid move|[Ii]llegal move/) how = "illegal"
            # A false claim loses, or draws when the other side has a bare
            # king; who claimed is read from the debug log (false_claims).
            else if ($6 ~ /[Ff]alse .*claim|but bare king/) how = "false-claim"
            # xboard adjudicates a real mate as soon as the mating move is
            # made, so a game that ends on Kestrova'"'"'s own "... mated" line
            # is one it gave up by claiming a mate that was not on the board.
            else if (outcome == "loss" && $6 ~ /^(White|Black) mated$/) how = "false-mate"
            print $0, side, outcome, how
        }'
}

# The engine ends recorded by the launchers: role, exit status and whether
# xboard had sent SIGTERM; one line per crash.
engine_crashes() {
    cat "$MATCH_DIR"/job*/engines.txt 2>/dev/null |
        awk '$1 == "end" && $4 != 0 && !($5 == 1 && $4 == 143) {
                 signal = ($4 > 128) ? sprintf(" (signal %d)", $4 - 128) : ""
                 when = ($5 == 1) ? "after xboard ended the game" : "during the game"
                 print $2, "pid", $3, "exit status", $4 signal, when }'
}

# Kestrova's replies in the debug logs that break the protocol: not
# recognising a move that xboard passed on from the opponent. (Rejecting one
# as illegal already loses the game as a false claim.)
protocol_replies() {
    cat "$MATCH_DIR"/job*/xboard.log 2>/dev/null |
        grep -aE '^[0-9]+ <first : Unknown command: [a-h][1-8][a-h][1-8][qrbn]?$'
}

# The least time, in seconds, that xboard's clock showed Kestrova when it was
# about to move ("time" is sent in centiseconds before each of its moves): how
# near it came to losing on time.
lowest_clock() {
    cat "$MATCH_DIR"/job*/xboard.log 2>/dev/null |
        awk '$2 == ">first" && $4 == "time" && (low == "" || $5 < low) { low = $5 }
             END { if (low == "") print "none"; else printf "%.2f s\n", low / 100 }'
}

# The claims that xboard found false and the engine that made each: the last
# result line or illegal-move reply before xboard's verdict.
false_claims() {
    local log
    for log in "$MATCH_DIR"/job*/xboard.log; do
        [[ -f $log ]] || continue
        awk '/^[0-9]+ <(first |second): ((1-0|0-1|1\/2-1\/2) |Illegal move)/ {
                 claimer = ($2 == "<first") ? "kestrova" : "opponent"; claim = $0 }
             /^GE\([0-9]+, False / { print claimer ": " claim }' "$log"
    done
}

count_lines() {
    local pattern=$1
    grep -c -E "$pattern" "$MATCH_DIR/games.tsv"
}

report() {
    local played wins draws losses unfinished k_time k_illegal k_protocol
    local o_time o_illegal o_claims k_crashes o_crashes protocol_lines sigints expected
    pgn_games | classify_games >"$MATCH_DIR/games.tsv"
    engine_crashes >"$MATCH_DIR/crashes.txt"
    { protocol_replies; false_claims | grep '^kestrova: '; } >"$MATCH_DIR/protocol.txt"

    played=$(wc -l <"$MATCH_DIR/games.tsv")
    wins=$(count_lines $'\twin\t')
    draws=$(count_lines $'\tdraw\t')
    losses=$(count_lines $'\tloss\t')
    unfinished=$(count_lines $'\tunfinished\t')
    k_time=$(count_lines $'\tloss\ttime$')
    k_illegal=$(count_lines $'\tloss\tillegal$')
    k_protocol=$(count_lines $'\tloss\tfalse-mate$')
    o_time=$(count_lines $'\twin\ttime$')
    o_illegal=$(count_lines $'\twin\tillegal$')
    k_crashes=$(grep -c '^kestrova ' "$MATCH_DIR/crashes.txt")
    o_crashes=$(grep -c '^opponent ' "$MATCH_DIR/crashes.txt")
    protocol_lines=$(wc -l <"$MATCH_DIR/protocol.txt")
    o_claims=$(false_claims | grep -c '^opponent: ')
    sigints=$(cat "$MATCH_DIR"/job*/xboard.log 2>/dev/null | grep -ac '^Interrupting first$')
    expected=$MATCH_GAMES

    echo "Kestrova vs $MATCH_OPPONENT_NAME: $played of $expected games at $MATCH_MOVES moves in $MATCH_TIME ($MATCH_JOBS xboard instance(s))"
    echo "  wins $wins  draws $draws  losses $losses  unfinished $unfinished"
    echo "  Kestrova: time forfeits $k_time  illegal moves $k_illegal  crashes $k_crashes  protocol errors $((k_protocol + protocol_lines))"
    echo "  opponent: time forfeits $o_time  illegal moves $o_illegal  crashes $o_crashes  false claims $o_claims"
    echo "  SIGINTs sent to Kestrova by xboard: $sigints; its lowest clock before a move: $(lowest_clock)"
    echo "  games, debug logs and engine records: $MATCH_DIR"

    local failed=0
    ((played == expected && unfinished == 0)) || failed=1
    ((k_time + k_illegal + k_protocol + k_crashes + protocol_lines == 0)) || failed=1
    ((failed == 0)) && return 0

    echo "FAILED. How each game ended (instance, round, white, black, result, comment, Kestrova's side, outcome, cause):"
    sed 's/^/  /' "$MATCH_DIR/games.tsv"
    [[ -s $MATCH_DIR/crashes.txt ]] && { echo "Engine crashes:"; sed 's/^/  /' "$MATCH_DIR/crashes.txt"; }
    [[ -s $MATCH_DIR/protocol.txt ]] && { echo "Kestrova's protocol errors:"; sed 's/^/  /' "$MATCH_DIR/protocol.txt"; }
    local job_dir
    for job_dir in "$MATCH_DIR"/job*; do
        local status
        status=$(cat "$job_dir/xboard.status" 2>/dev/null || echo "none")
        [[ $status == 0 ]] || echo "xboard in $job_dir ended with status $status (124: stopped by the time limit)"
        echo "xboard debug log: $job_dir/xboard.log"
    done
    return 1
}

# Only the files this script writes, so that a directory given with -o can
# be used again.
remove_earlier_match() {
    local dir=$1
    rm -rf "$dir"/job[0-9]* "$dir"/launch-kestrova* "$dir"/launch-opponent* \
        "$dir/games.tsv" "$dir/crashes.txt" "$dir/protocol.txt" "$dir/xvfb-run.out"
}

main() {
    local games=10 moves=40 time=1:00 jobs=1 dir="" instance_timeout="" report_only=0 option
    while getopts "n:m:t:j:o:T:rh" option; do
        case $option in
            n) games=$OPTARG ;;
            m) moves=$OPTARG ;;
            t) time=$OPTARG ;;
            j) jobs=$OPTARG ;;
            o) dir=$OPTARG ;;
            T) instance_timeout=$OPTARG ;;
            r) report_only=1 ;;
            *) usage ;;
        esac
    done
    shift $((OPTIND - 1))
    (($# == 2)) || usage
    [[ $games =~ ^[1-9][0-9]*$ && $moves =~ ^[1-9][0-9]*$ && $jobs =~ ^[1-9][0-9]*$ ]] || usage
    [[ $time =~ ^[0-9]+(:[0-5][0-9])?$ ]] || usage
    ((jobs * 2 <= games)) || jobs=$(((games + 1) / 2))

    export MATCH_GAMES=$games MATCH_MOVES=$moves MATCH_TIME=$time MATCH_JOBS=$jobs
    export MATCH_OPPONENT_NAME=$2
    if ((report_only)); then
        [[ -d $dir ]] || usage
        MATCH_DIR=$(readlink -f "$dir") report
        exit
    fi

    local engine opponent
    engine=$(readlink -f "$1")
    opponent=$(opponent_command "$2")
    [[ -x $engine ]] || { echo "match.sh: engine $1 is not an executable file" >&2; exit 2; }
    command -v xboard >/dev/null || skip "xboard is not installed (apt-get install xboard)"
    command -v xvfb-run >/dev/null || skip "xvfb-run is not installed (apt-get install xvfb xauth)"
    command -v xauth >/dev/null || skip "xauth is not installed (apt-get install xauth)"
    command -v "${opponent%% *}" >/dev/null || skip "opponent ${opponent%% *} is not installed"

    if [[ -z $dir ]]; then
        dir=$(mktemp -d /tmp/kestrova-match.XXXXXX)
    fi
    mkdir -p "$dir"
    dir=$(readlink -f "$dir")
    remove_earlier_match "$dir"

    # A game rarely outlasts four time controls; the limit only guards against
    # a hung xboard, so it is generous.
    local per_game=$((8 * $(time_control_seconds "$time") + 30))
    local per_instance=$(((games + jobs - 1) / jobs))
    [[ -n $instance_timeout ]] || instance_timeout=$((per_instance * per_game + 60))

    export MATCH_DIR=$dir MATCH_INSTANCE_TIMEOUT=$instance_timeout
    write_launcher "$dir/launch-kestrova" kestrova "$engine"
    # The opponent's command line is split into its words here.
    # shellcheck disable=SC2086
    write_launcher "$dir/launch-opponent" opponent $opponent

    xvfb-run -a "$SCRIPT_PATH" --play-all-instances >"$dir/xvfb-run.out" 2>&1
    end_stray_engines
    report
}

# Read whole before any of it runs, so that editing this file cannot derail a
# match already under way: bash reads a script as it goes.
{
    if [[ ${1:-} == --play-all-instances ]]; then
        play_all_instances
    else
        main "$@"
    fi
    exit
}
