# Runs battlesim with a script and compares its trace with the golden file byte for byte; with
# -DUPDATE=ON the trace replaces the golden file instead.
#   cmake -DBATTLESIM=<exe> -DGOLDEN=<file> -DSCRIPT=<file> -DENCOUNTER=<name> -DSEED=<n> -DFRAMES=<n>
#         -DOUT=<file> [-DROAM=ON] [-DUPDATE=ON] -P RunGolden.cmake
set(roam_arg)
if(ROAM)
  set(roam_arg --roam)
endif()
execute_process(
  COMMAND ${BATTLESIM} --encounter ${ENCOUNTER} --seed ${SEED} --frames ${FRAMES} --script ${SCRIPT} --out ${OUT}
          ${roam_arg}
  RESULT_VARIABLE run_result)
if(NOT run_result EQUAL 0)
  message(FATAL_ERROR "battlesim failed (${run_result}); its trace is in ${OUT}")
endif()
if(UPDATE)
  file(COPY_FILE ${OUT} ${GOLDEN})
  message(STATUS "Updated ${GOLDEN}")
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${GOLDEN} RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff -u ${GOLDEN} ${OUT})
  message(FATAL_ERROR "The trace ${OUT} differs from ${GOLDEN}; if the change is meant, run "
                      "'cmake --build <build dir> --target update_goldens' and review the diff")
endif()
