# Runs battlesim with the arguments and checks its exit status and that what it prints (standard
# output, then standard error) matches the pattern.
#   cmake -DBATTLESIM=<exe> -DARGS=<arg|arg|...> -DSTATUS=<n> -DPATTERN=<regex> -P RunCli.cmake
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${BATTLESIM} ${args} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(printed "${out}${err}")
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "battlesim ${args} ended with ${status}, not ${STATUS}; it printed:\n${printed}")
endif()
if(NOT printed MATCHES "${PATTERN}")
  message(FATAL_ERROR "battlesim ${args} printed no match of '${PATTERN}':\n${printed}")
endif()
