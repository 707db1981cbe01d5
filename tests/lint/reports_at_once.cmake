cmake_minimum_required(VERSION 3.25)
# Every format at once: one run of PROGRAM (a command list joined by "|") with --report FORMAT=FILE for each format of the table
# (the names its error for an unknown --format lists), in the folder SOURCES, against a baseline,
# must write each report byte for byte as a run of that format alone writes it, with the same
# exit status and messages; one of them on standard output (-).
string(REPLACE "|" ";" PROGRAM "${PROGRAM}")
if(NEEDS)  # another preset's build
  include(${CMAKE_CURRENT_LIST_DIR}/../support/needs.cmake)
  plchook_needs("${NEEDS}" "build its preset first")
endif()
execute_process(COMMAND ${PROGRAM} --format no-such-format x.st ERROR_VARIABLE error
                OUTPUT_QUIET)
if(NOT error MATCHES "--format is ([a-z, ]+) or ([a-z]+), not 'no-such-format'")
  message(FATAL_ERROR "no list of formats in: ${error}")
endif()
string(REPLACE ", " ";" formats "${CMAKE_MATCH_1}")
list(APPEND formats "${CMAKE_MATCH_2}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/alone" "${WORK}/together")
set(common --baseline baseline.json src)

set(reports)
list(GET formats 0 first)
foreach(format IN LISTS formats)
  execute_process(COMMAND ${PROGRAM} --format ${format} --output "${WORK}/alone/${format}"
                          ${common}
                  WORKING_DIRECTORY "${SOURCES}" RESULT_VARIABLE status ERROR_VARIABLE messages)
  set(alone_${format} "${status}|${messages}")
  if(NOT format STREQUAL first)
    list(APPEND reports --report "${format}=${WORK}/together/${format}")
  endif()
endforeach()
# The first format's report goes to standard output.
execute_process(COMMAND ${PROGRAM} --format ${first} --output "${WORK}/together/none"
                        --report "${first}=-" ${reports} ${common}
                WORKING_DIRECTORY "${SOURCES}" RESULT_VARIABLE status ERROR_VARIABLE messages
                OUTPUT_FILE "${WORK}/together/${first}")
# --output still writes its own report, as --format says.
file(READ "${WORK}/together/none" output)
file(READ "${WORK}/alone/${first}" expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "--output beside --report differs from a run alone")
endif()
foreach(format IN LISTS formats)
  if(NOT "${status}|${messages}" STREQUAL "${alone_${format}}")
    message(FATAL_ERROR "${format}: exit status and messages '${status}|${messages}', alone "
                        "'${alone_${format}}'")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/alone/${format}"
                          "${WORK}/together/${format}" RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${format}: the report of the run with every format differs from the "
                        "run of ${format} alone (${WORK})")
  endif()
endforeach()
message("${formats}: each as alone")
