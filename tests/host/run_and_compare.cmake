cmake_minimum_required(VERSION 3.25)
# Runs PROGRAM with ARGS (both lists joined by "|") in WORKING_DIRECTORY under a UTF-8 locale and
# requires exit status EXIT and standard output without a CR (unless TERMINAL is set); when EXPECTED is given, standard
# output equal to that file's text; when MATCH is given, output (standard output and error)
# matching it; each JSON check "a.0.b=VALUE" (joined by "|") requires standard output to parse as
# JSON with that member equal to VALUE.
# With PROJECT, that folder is first copied to WORK, "@WORK@" in ARGS stands for the copy, and
# afterwards the files named in GONE must be missing from it and those in KEPT still there.
string(REPLACE "|" ";" PROGRAM "${PROGRAM}")
string(REPLACE "|" ";" ARGS "${ARGS}")
string(REPLACE "|" ";" GONE "${GONE}")
string(REPLACE "|" ";" KEPT "${KEPT}")
string(REPLACE "|" ";" JSON "${JSON}")
set(ENV{LC_ALL} C.UTF-8)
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
if(NOT status STREQUAL EXIT)
  message(FATAL_ERROR "exit status ${status}, expected ${EXIT}\n${output}${errors}")
endif()
# A terminal ends its lines in CR LF whatever a program writes.
if(NOT TERMINAL AND output MATCHES "\r")
  message(FATAL_ERROR "output lines must end in LF alone:\n${output}")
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
foreach(check IN LISTS JSON)
  string(FIND "${check}" "=" eq)
  string(SUBSTRING "${check}" 0 ${eq} path)
  math(EXPR valueAt "${eq} + 1")
  string(SUBSTRING "${check}" ${valueAt} -1 value)
  string(REPLACE "." ";" path "${path}")
  string(JSON actual ERROR_VARIABLE problem GET "${output}" ${path})
  if(problem OR NOT actual STREQUAL value)
    message(FATAL_ERROR "JSON ${check}: got '${actual}' ${problem}\n${output}")
  endif()
endforeach()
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
