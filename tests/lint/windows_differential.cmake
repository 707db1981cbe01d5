cmake_minimum_required(VERSION 3.25)
# plchook-lint.exe (the win64 preset's, under 64-bit Wine) against the Linux plchook-lint on the
# lint's test trees and fixtures and a path longer than 260 characters: every format (the names the Linux program's --format error
# lists), one job and four, both code pages, a baseline read and one written, a report to a file,
# standard input. Reports, messages and exit statuses must be byte for byte the same: both join
# walked names with "/". A folder given with "\" (Windows only) is walked as the same folder.
#   NATIVE     plchook-lint
#   WINDOWS    "|"-separated command that runs plchook-lint.exe (the emulator first)
#   EXE        plchook-lint.exe, which the win64 preset builds
#   GENERATOR  make_declarations
#   SOURCE     the source tree; WORK a scratch folder
include(${CMAKE_CURRENT_LIST_DIR}/../support/needs.cmake)
plchook_needs("${EXE}" "build the win64 preset first")
string(REPLACE "|" ";" WINDOWS "${WINDOWS}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
foreach(tree examples tests/host/sources tests/host/fixtures tests/lint/baselined)
  get_filename_component(name "${tree}" NAME)
  file(COPY "${SOURCE}/${tree}/" DESTINATION "${WORK}/${name}")
endforeach()
# Sources in each encoding and container kind.
file(COPY "${SOURCE}/tests/lint/sources/" DESTINATION "${WORK}/encodings")
# Past Windows' 260 characters a path.
string(REPEAT "deep_folder_" 6 deep)
set(long "${WORK}/long/${deep}1/${deep}2/${deep}3/${deep}4/${deep}5")
file(MAKE_DIRECTORY "${long}")
file(WRITE "${long}/far.st" "{MIN=5 MAX=1}\n")
# Large enough to be mapped (1 MiB) and linted in stretches on several threads.
foreach(codepage 1252 932)
  execute_process(COMMAND ${GENERATOR} 29 12000 ${codepage}
                  OUTPUT_FILE "${WORK}/generated_${codepage}.st" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_declarations failed: ${status}")
  endif()
endforeach()

execute_process(COMMAND ${NATIVE} --format no-such-format x ERROR_VARIABLE wrong OUTPUT_QUIET)
if(NOT wrong MATCHES "--format is ([^\n]*), not 'no-such-format'")
  message(FATAL_ERROR "no list of formats in: ${wrong}")
endif()
string(REGEX REPLACE "(, | or )" ";" formats "${CMAKE_MATCH_1}")

# Runs both with ARGN in WORK (stdin from IN when set) and requires the same output, messages and
# exit status; NAME names the run's files.
function(same name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "IN" "")
  set(input)
  if(arg_IN)
    set(input INPUT_FILE "${WORK}/${arg_IN}")
  endif()
  foreach(side native windows)
    if(side STREQUAL "native")
      set(command ${NATIVE})
    else()
      set(command ${WINDOWS})
    endif()
    # Wine on a loaded machine now and then fails to start a program at all, before any of its
    # code runs, and says so on standard output: that start is tried again, never the program's
    # own result.
    foreach(attempt 1 2 3)
      execute_process(COMMAND ${command} ${arg_UNPARSED_ARGUMENTS} ${input}
                      WORKING_DIRECTORY "${WORK}" TIMEOUT 300
                      OUTPUT_FILE "${WORK}/${name}.${side}.out" ERROR_FILE "${WORK}/${name}.${side}.err"
                      RESULT_VARIABLE status_${side})
      file(READ "${WORK}/${name}.${side}.out" started LIMIT 200)
      if(NOT side STREQUAL "windows" OR NOT started MATCHES "^Application could not be started")
        break()
      endif()
    endforeach()
  endforeach()
  if(NOT status_native STREQUAL status_windows)
    file(READ "${WORK}/${name}.windows.err" said)
    message(FATAL_ERROR "${name}: plchook-lint exits ${status_native}, plchook-lint.exe "
                        "${status_windows}; see ${WORK}/${name}.*; it said: ${said}")
  endif()
  foreach(stream out err)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${name}.native.${stream}"
                            "${WORK}/${name}.windows.${stream}" RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      message(FATAL_ERROR "${name}: the ${stream} differs; see ${WORK}/${name}.native.${stream} "
                          "and ${name}.windows.${stream}")
    endif()
  endforeach()
endfunction()

set(sources examples sources fixtures baselined encodings long)
foreach(codepage 1252 932)
  foreach(format ${formats})
    foreach(jobs 1 4)
      same(${codepage}_${format}_${jobs} --codepage ${codepage} --format ${format} --jobs ${jobs}
           ${sources} generated_${codepage}.st)
    endforeach()
  endforeach()
endforeach()
same(baseline --format json --baseline baselined/baseline.json baselined/src)
foreach(side native windows)
  list(GET formats 0 first)
  set(command ${NATIVE})
  if(side STREQUAL "windows")
    set(command ${WINDOWS})
  endif()
  execute_process(COMMAND ${command} --write-baseline ${side}.baseline.json --output
                          ${side}.report ${sources}
                  WORKING_DIRECTORY "${WORK}" OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status MATCHES "^[0-2]$")
    message(FATAL_ERROR "${side}: --write-baseline exits ${status}")
  endif()
endforeach()
foreach(written baseline.json report)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/native.${written}"
                          "${WORK}/windows.${written}" RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "the files written differ: ${WORK}/native.${written}, windows.${written}")
  endif()
endforeach()
same(stdin --format sarif - IN examples/parameters.st)
same(rules --list-rules --format sarif)

# "\" is a separator on Windows: the folder is the same, and so are its findings, named as given.
execute_process(COMMAND ${WINDOWS} examples\\ WORKING_DIRECTORY "${WORK}" OUTPUT_VARIABLE backslash
                RESULT_VARIABLE status)
execute_process(COMMAND ${NATIVE} examples/ WORKING_DIRECTORY "${WORK}" OUTPUT_VARIABLE slash)
string(REPLACE "examples/" "examples\\" slash "${slash}")
if(NOT backslash STREQUAL slash)
  message(FATAL_ERROR "examples\\ on Windows gives:\n${backslash}\nexpected:\n${slash}")
endif()
list(LENGTH formats count)
message(STATUS "the same reports in ${count} formats, both code pages, one job and four")
