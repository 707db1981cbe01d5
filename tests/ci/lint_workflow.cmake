# The example GitHub Actions workflow of plchook-lint and the pre-commit hook, checked as their
# tools read them and by running what they run:
#  - the workflow has the shape GitHub requires, the version it fetches is this one and the
#    package it fetches by that name is the one the lint preset's package target makes;
#  - every command of its scripts is one this test knows, and each plchook-lint line runs as
#    written with the lint preset's plchook-lint on a plc/ folder of the example sources;
#  - the SARIF file code scanning is given is the one the lint step writes, and it is SARIF 2.1.0;
#  - the hook runs plchook-lint on the files it names, and its file pattern takes exactly the
#    extensions plchook-lint searches a folder for, in any case.
# Run as: cmake -DPYTHON=... -DWORKFLOW=... -DHOOKS=... -DLINT=... -DBUILD=... -DVERSION=...
#              -DSOURCE=... -DWORK=... -P lint_workflow.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/workflow.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/needs.cmake)
plchook_needs("${LINT}" "build the lint preset first")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/plc")
file(COPY_FILE "${SOURCE}/examples/parameters.st" "${WORK}/plc/parameters.st")
# The repository's settings, which every run below reads.
file(COPY_FILE "${SOURCE}/examples/ci/plchook-lint.toml" "${WORK}/plchook-lint.toml")

read_yaml("${WORKFLOW}" workflow)
check_workflow("${workflow}" runs steps)
expect_job_version("${workflow}" lint plchook-lint)

set(sarif_outputs "")
set(downloaded "")
run_lines("${runs}" shells lines)
foreach(line IN LISTS lines)
  string(REPLACE "\${PLCHOOK_VERSION}" "${VERSION}" line "${line}")
  if(line MATCHES "^curl -fsSL -o ([^ ]+) \"\\\${{ vars\\.[A-Z_]+ }}/([^\"/]+)\"$")
    set(downloaded "${CMAKE_MATCH_1}")
    expect_built_package("${CMAKE_MATCH_2}")
  elseif(line MATCHES "^sudo apt-get install -y \\./([^ ]+)$")
    if(NOT CMAKE_MATCH_1 STREQUAL downloaded)
      message(FATAL_ERROR "${WORKFLOW} installs ${CMAKE_MATCH_1}, not what it fetched")
    endif()
  elseif(line MATCHES "^plchook-lint ")
    run_lint_line("${line}")
    if(line MATCHES "--format sarif --output ([^ ]+)")
      list(APPEND sarif_outputs "${CMAKE_MATCH_1}")
    endif()
  else()
    message(FATAL_ERROR "${WORKFLOW} runs `${line}`, which this test does not know")
  endif()
endforeach()
expect_uploaded_sarif("${workflow}" "${steps}" "${sarif_outputs}")

# The pre-commit hook.
set(WORKFLOW "${HOOKS}")
read_yaml("${HOOKS}" hooks)
expect_type("${hooks}" ARRAY)
string(JSON count LENGTH "${hooks}")
set(hook "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON id GET "${hooks}" ${i} id)
  if(id STREQUAL "plchook-lint")
    string(JSON hook GET "${hooks}" ${i})
  endif()
endforeach()
if(hook STREQUAL "")
  message(FATAL_ERROR "${HOOKS} has no hook with the id plchook-lint")
endif()
foreach(key name entry language files)
  expect_type("${hook}" STRING ${key})
endforeach()
string(JSON language GET "${hook}" language)
string(JSON entry GET "${hook}" entry)
string(JSON files GET "${hook}" files)
if(NOT language STREQUAL "system" OR NOT entry MATCHES "^plchook-lint( |$)")
  message(FATAL_ERROR "${HOOKS}: the hook runs `${entry}` as ${language}, not plchook-lint")
endif()
# pre-commit appends the names of the staged files that match.
string(REGEX REPLACE "^plchook-lint" "" entry_args "${entry}")
separate_arguments(entry_args UNIX_COMMAND "${entry_args}")
execute_process(COMMAND "${LINT}" ${entry_args} plc/parameters.st WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT out MATCHES "plc/parameters\\.st:[0-9]+:")
  message(FATAL_ERROR "the hook's `${entry} plc/parameters.st` exits ${rc}:\n${out}${err}")
endif()
# With the baseline the configuration names, the hook's run of a staged file knows what it holds,
# from the root and from a folder below it alike.
execute_process(COMMAND "${LINT}" --write-baseline lint-baseline.json plc
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--write-baseline exits ${rc}:\n${err}")
endif()
file(READ "${WORK}/plchook-lint.toml" settings)
string(REPLACE "# baseline = " "baseline = " settings "${settings}")
file(WRITE "${WORK}/plchook-lint.toml" "${settings}")
foreach(from "." "plc")
  file(RELATIVE_PATH staged "${WORK}/${from}" "${WORK}/plc/parameters.st")
  execute_process(COMMAND "${LINT}" ${entry_args} ${staged} WORKING_DIRECTORY "${WORK}/${from}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "known \\(in the baseline\\)")
    message(FATAL_ERROR "the hook's `${entry} ${staged}` in ${from}, with the configured "
                        "baseline, exits ${rc}:\n${out}${err}")
  endif()
endforeach()
message(STATUS "the hook's runs read the configured baseline from the root and below it")
execute_process(COMMAND "${LINT}" --help OUTPUT_VARIABLE help)
if(NOT help MATCHES "\\(default ([A-Za-z,]+); any case\\)")
  message(FATAL_ERROR "plchook-lint --help names no default extensions")
endif()
string(REPLACE "," ";" extensions "${CMAKE_MATCH_1}")
set(names "")
foreach(extension IN LISTS extensions)
  string(TOUPPER "${extension}" upper)
  # An .xml named that is no PLCopen file is an error: the hook leaves XML files alone.
  set(expected match)
  if(extension STREQUAL "xml")
    set(expected no)
  endif()
  list(APPEND names "${expected}:src/a.${extension}" "${expected}:B.${upper}")
endforeach()
list(APPEND names "no:a.c" "no:a.st.bak" "no:st" "no:a.stx" "no:a_st")
foreach(case IN LISTS names)
  string(REGEX REPLACE "^([a-z]+):(.*)$" "\\1;\\2" case "${case}")
  list(GET case 0 expected)
  list(GET case 1 name)
  execute_process(COMMAND ${PYTHON} -c
                  "import re, sys; sys.exit(0 if re.search(sys.argv[1], sys.argv[2]) else 1)"
                  "${files}" "${name}" RESULT_VARIABLE rc)
  if(expected STREQUAL "match" AND NOT rc EQUAL 0 OR expected STREQUAL "no" AND rc EQUAL 0)
    message(FATAL_ERROR "${HOOKS}: the pattern ${files} gets ${name} wrong (${expected} match)")
  endif()
endforeach()
message(STATUS "the pre-commit hook runs plchook-lint on the files of its extensions, any case")
