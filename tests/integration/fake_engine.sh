#!/bin/bash
# A deliberately broken xboard engine. It checks that tools/match.py notices
# each way in which an engine can spoil a game. The fault, chosen by
# KESTROVA_FAKE_FAULT, comes as soon as the game has a move, since xboard
# saves no game without one; until then the engine plays e2e4 as white.
#
#   illegal     announces a move that is not legal
#   silent      never moves, so its flag falls
#   sigint      dies of the SIGINT that xboard sends before passing it a move
#   false-draw  claims a draw by repetition
#   false-mate  claims to be checkmated
#   reject      answers the opponent's legal move with "Illegal move"

readonly fault=${KESTROVA_FAKE_FAULT:?set KESTROVA_FAKE_FAULT}
[[ $fault == sigint ]] || trap '' INT

plies=0
forced=0
last_move=""

play() {
    echo "move $1"
    plies=$((plies + 1))
}

# White is to move after an even number of plies.
claim_own_mate() {
    if ((plies % 2 == 0)); then
        echo "0-1 {White mated}"
    else
        echo "1-0 {Black mated}"
    fi
}

play_turn() {
    if ((plies == 0)); then
        play e2e4
        return
    fi
    case $fault in
        illegal) echo "move e2e5" ;;
        silent) ;;
        # Alive after the SIGINT: a legal answer to white's first move keeps
        # the game going until the next one.
        sigint) ((plies == 1)) && play e7e5 ;;
        false-draw) echo "1/2-1/2 {Draw by repetition}" ;;
        reject) echo "Illegal move: $last_move" ;;
        false-mate) claim_own_mate ;;
    esac
}

while read -r line; do
    case $line in
        protover*) echo 'feature myname="Fake" setboard=1 done=1' ;;
        new) plies=0 forced=0 ;;
        force) forced=1 ;;
        go)
            forced=0
            play_turn
            ;;
        quit) exit 0 ;;
        [a-h][1-8][a-h][1-8]*)
            last_move=$line
            plies=$((plies + 1))
            ((forced)) || play_turn
            ;;
    esac
done
