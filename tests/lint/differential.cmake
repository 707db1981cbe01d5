cmake_minimum_required(VERSION 3.25)
# Lints the same sources with the native plchook-lint and with plchook-host and the DLL under Wine,
# once per ANSI code page, and requires the same report and exit status: every finding, position
# and record text. Sources: the bundled examples, COUNT generated declarations per code page and
# the sources in other encodings and containers.
#   NATIVE      plchook-lint
#   GENERATOR   make_declarations
#   HOST        "|"-separated command that runs plchook-host.exe (the emulator first)
#   EXAMPLES    the examples folder; SOURCES those in other encodings; WORK a scratch folder
include(${CMAKE_CURRENT_LIST_DIR}/../support/needs.cmake)
plchook_needs("${HOST_EXE}" "build the win32 preset first")
string(REPLACE "|" ";" HOST "${HOST}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${EXAMPLES}/" DESTINATION "${WORK}/examples")
file(COPY "${SOURCES}/" DESTINATION "${WORK}/sources")

foreach(pair "1252;C.UTF-8" "932;ja_JP.UTF-8")
  list(GET pair 0 codepage)
  list(GET pair 1 locale)
  execute_process(COMMAND ${GENERATOR} 61131 ${COUNT} ${codepage}
                  OUTPUT_FILE "${WORK}/generated_${codepage}.st" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_declarations failed: ${status}")
  endif()
  foreach(format json text github)
    set(sources examples sources generated_${codepage}.st)
    execute_process(COMMAND ${NATIVE} --codepage ${codepage} --format ${format} ${sources}
                    WORKING_DIRECTORY "${WORK}"
                    OUTPUT_FILE "${WORK}/native_${codepage}.${format}"
                    RESULT_VARIABLE native_status)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=${locale}
                            ${HOST} lint --format ${format} ${sources}
                    WORKING_DIRECTORY "${WORK}"
                    OUTPUT_FILE "${WORK}/host_${codepage}.${format}"
                    RESULT_VARIABLE host_status)
    if(NOT native_status STREQUAL host_status)
      message(FATAL_ERROR "code page ${codepage}, ${format}: plchook-lint exits ${native_status}, "
                          "plchook-host ${host_status}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                            "${WORK}/native_${codepage}.${format}" "${WORK}/host_${codepage}.${format}"
                    RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      message(FATAL_ERROR "code page ${codepage}, ${format}: the reports differ; see "
                          "${WORK}/native_${codepage}.${format} and host_${codepage}.${format}")
    endif()
    if(format STREQUAL "text")
      file(STRINGS "${WORK}/native_${codepage}.text" summary REGEX "finding\\(s\\) in")
      message(STATUS "code page ${codepage}: the same reports, exit status ${native_status}: ${summary}")
    endif()
  endforeach()
endforeach()

# A baseline written by each names the same findings the same way; a run against it, with a
# suppression and a new finding, gives the same report and exit status.
foreach(program native host)
  if(program STREQUAL "native")
    set(command ${NATIVE})
  else()
    set(command ${HOST} lint)
  endif()
  execute_process(COMMAND ${command} --write-baseline ${program}.baseline.json examples
                  WORKING_DIRECTORY "${WORK}" OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program}: --write-baseline exits ${status}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                        "${WORK}/native.baseline.json" "${WORK}/host.baseline.json"
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the baselines differ; see ${WORK}/native.baseline.json and host.baseline.json")
endif()
file(WRITE "${WORK}/examples/added.st"
     "VAR\n  a : INT; {MIN=x} (* plchook-lint: ignore minextern-syntax *)\n"
     "  // plchook-lint: ignore value-syntax\n  b : INT; {MIN=x}\nEND_VAR\n")
execute_process(COMMAND ${NATIVE} --format json --baseline native.baseline.json examples
                WORKING_DIRECTORY "${WORK}" OUTPUT_FILE "${WORK}/native_baselined.json"
                RESULT_VARIABLE native_status)
execute_process(COMMAND ${HOST} lint --format json --baseline native.baseline.json examples
                WORKING_DIRECTORY "${WORK}" OUTPUT_FILE "${WORK}/host_baselined.json"
                RESULT_VARIABLE host_status)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                        "${WORK}/native_baselined.json" "${WORK}/host_baselined.json"
                RESULT_VARIABLE differ)
if(NOT native_status EQUAL 1 OR NOT host_status EQUAL 1 OR NOT differ EQUAL 0)
  message(FATAL_ERROR "against a baseline: plchook-lint exits ${native_status}, plchook-host "
                      "${host_status}; see ${WORK}/native_baselined.json and host_baselined.json")
endif()
file(READ "${WORK}/native_baselined.json" report)
message(STATUS "against a baseline, the same report: ${report}")
