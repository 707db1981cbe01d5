cmake_minimum_required(VERSION 3.25)
# Runs PROGRAM with ARGS (both lists joined by "|") in WORKING_DIRECTORY and requires exit status
# EXIT; when EXPECTED is given, standard output equal to that file's text (line ends compared as
# LF); when MATCH is given, output (standard output and error) matching it.
# With PROJECT, that folder is first copied to WORK, "@WORK@" in ARGS stands for the copy, and
# afterwards the files named in GONE must be missing from it and those in KEPT still there.
string(REPLACE "|" ";" PROGRAM "${PROGRAM}")
string(REPLACE "|" ";" ARGS "${ARGS}")
string(REPLACE "|" ";" GONE "${GONE}")
string(REPLACE "|" ";" KEPT "${KEPT}")
if(PROJECT)
  file(REMOVE_RECURSE "${WORK}")
  file(COPY "${PROJECT}/" DESTINATION "${WORK}")
  string(REPLACE "@WORK@" "${WORK}" ARGS "${ARGS}")
endif()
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
if(MATCH AND NOT "${output}${errors}" MATCHES "${MATCH}")
  message(FATAL_ERROR "output does not match '${MATCH}':\n${output}${errors}")
endif()
foreach(name IN LISTS GONE)
  if(EXISTS "${WORK}/${name}")
    message(FATAL_ERROR "${name} should have been removed:\n${output}${errors}")
  endif()
endforeach()
foreach(name IN LISTS KEPT)
  if(NOT EXISTS "${WORK}/${name}")
    message(FATAL_ERROR "${name} should have been kept:\n${output}${errors}")
  endif()
endforeach()
