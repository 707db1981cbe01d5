# Runs PROGRAM with ARGS (both lists joined by "|") in WORKING_DIRECTORY and requires exit status EXIT and, when
# EXPECTED is given, standard output equal to that file's text (line ends compared as LF).
string(REPLACE "|" ";" PROGRAM "${PROGRAM}")
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${ARGS}
                WORKING_DIRECTORY ${WORKING_DIRECTORY}
                INPUT_FILE ${INPUT}
                RESULT_VARIABLE status
                OUTPUT_VARIABLE output
                ERROR_VARIABLE errors)
string(REPLACE "\r\n" "\n" output "${output}")
if(NOT status STREQUAL EXIT)
  message(FATAL_ERROR "exit status ${status}, expected ${EXIT}\n${output}${errors}")
endif()
if(EXPECTED)
  file(READ ${EXPECTED} expected)
  string(REPLACE "\r\n" "\n" expected "${expected}")
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "output differs from ${EXPECTED}:\n${output}${errors}")
  endif()
endif()
if(MATCH AND NOT output MATCHES "${MATCH}")
  message(FATAL_ERROR "output does not match '${MATCH}':\n${output}${errors}")
endif()
