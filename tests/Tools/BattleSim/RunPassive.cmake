# Runs battlesim on an encounter with a player who only ends turns and checks that the enemy acts
# (an AI "decision" line) by round MAX_FIRST_ROUND and that the battle ends, lost (the defeat
# confirmation) or won ("completed"), by round MAX_END_ROUND.
#   cmake -DBATTLESIM=<exe> -DENCOUNTER=<name> -DSEED=<n> -DFRAMES=<n> -DOUT=<file>
#         -DMAX_FIRST_ROUND=<n> -DMAX_END_ROUND=<n> -P RunPassive.cmake
set(script "${OUT}.script")
# The first popup (the briefing's question) takes answer 0; from the first player turn on, the
# turn is ended every 70 frames.
set(lines "answer 0\n")
foreach(frame RANGE 460 ${FRAMES} 70)
  string(APPEND lines "${frame} press end_turn\n")
endforeach()
file(WRITE ${script} "${lines}")
execute_process(
  COMMAND ${BATTLESIM} --encounter ${ENCOUNTER} --seed ${SEED} --frames ${FRAMES} --script ${script} --out ${OUT}
  RESULT_VARIABLE run_result OUTPUT_QUIET ERROR_QUIET)
if(NOT run_result EQUAL 0)
  message(FATAL_ERROR "battlesim failed (${run_result}) on ${ENCOUNTER}; its trace is in ${OUT}")
endif()

file(STRINGS ${OUT} trace)
set(round 0)
set(first_round "")
set(end_round "")
foreach(line IN LISTS trace)
  if(line MATCHES "^[0-9]+ round ([0-9]+) faction ")
    set(round ${CMAKE_MATCH_1})
  elseif(first_round STREQUAL "" AND line MATCHES "^[0-9]+ decision unit ")
    set(first_round ${round})
  elseif(line MATCHES "^[0-9]+ (popup \"popup_confirm_defeat_title\"|completed )")
    set(end_round ${round})
    break()
  endif()
endforeach()

if(first_round STREQUAL "")
  message(FATAL_ERROR "${ENCOUNTER}: no enemy unit acted in ${round} rounds; the trace is in ${OUT}")
endif()
if(first_round GREATER MAX_FIRST_ROUND)
  message(FATAL_ERROR "${ENCOUNTER}: the enemy first acted in round ${first_round}, after round "
                      "${MAX_FIRST_ROUND}; the trace is in ${OUT}")
endif()
if(end_round STREQUAL "")
  message(FATAL_ERROR "${ENCOUNTER}: the battle had not ended after ${round} rounds (${FRAMES} frames); "
                      "the trace is in ${OUT}")
endif()
if(end_round GREATER MAX_END_ROUND)
  message(FATAL_ERROR "${ENCOUNTER}: the battle ended in round ${end_round}, after round ${MAX_END_ROUND}; "
                      "the trace is in ${OUT}")
endif()
message(STATUS "${ENCOUNTER}: the enemy first acted in round ${first_round}; the battle ended in round ${end_round}")
