# Runs the instrumented engine and perft tool on the training work and leaves
# a stamp once the profile is complete. The profile counts add up from run to
# run, so the old ones go first: the profile describes exactly one training.
#   cmake -DENGINE=... -DPERFT=... -DSCRIPT=... -DPROFILE_DIR=... -DSTAMP=... -P train.cmake
file(REMOVE_RECURSE "${PROFILE_DIR}")
file(MAKE_DIRECTORY "${PROFILE_DIR}")

# Self-play from the initial position and from a few positions of other
# openings, middle games and endgames, to a fixed depth through the protocol.
execute_process(COMMAND "${ENGINE}" INPUT_FILE "${SCRIPT}" OUTPUT_QUIET RESULT_VARIABLE engineResult)
if(NOT engineResult EQUAL 0)
    message(FATAL_ERROR "PGO training: the engine failed (${engineResult})")
endif()

# Perft walks generation, make and unmake without the evaluation.
foreach(run
        "r2q1rk1/ppp2ppp/2n1bn2/2bpp3/4P3/2PP1NP1/PP1NBP1P/R1BQ1RK1 w - - 0 1|4"
        "rnbqkb1r/ppp1pppp/5n2/3p4/3P4/5N2/PPP1PPPP/RNBQKB1R w KQkq - 2 3|5"
        "8/8/3k4/3p4/3P4/3K4/4R3/6r1 w - - 0 1|5")
    string(REPLACE "|" ";" fields "${run}")
    list(GET fields 0 fen)
    list(GET fields 1 depth)
    execute_process(COMMAND "${PERFT}" "${fen}" "${depth}" OUTPUT_QUIET RESULT_VARIABLE perftResult)
    if(NOT perftResult EQUAL 0)
        message(FATAL_ERROR "PGO training: perft failed on ${fen} (${perftResult})")
    endif()
endforeach()

file(TOUCH "${STAMP}")
