# The example GitLab CI job of plchook-lint, checked as GitLab reads it and by running what it
# runs:
#  - the job has the shape GitLab requires (an image, scripts as lists of lines), the version it
#    fetches is this one and the package it fetches by that name is the one the lint preset's
#    package target makes, installed as fetched;
#  - every line of its scripts is one this test knows, and each plchook-lint line runs as written
#    with the lint preset's plchook-lint on a plc/ folder of the example sources;
#  - the Code Quality report GitLab is given is the one the lint step writes, an array of issues
#    with what GitLab reads of each, and it is kept when the job fails, as it does on findings;
#    the test results, when given, are the JUnit report of the same run.
# Run as: cmake -DPYTHON=... -DWORKFLOW=... -DLINT=... -DBUILD=... -DVERSION=... -DSOURCE=...
#              -DWORK=... -P gitlab_workflow.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/workflow.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/needs.cmake)
plchook_needs("${LINT}" "build the lint preset first")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/plc")
file(COPY_FILE "${SOURCE}/examples/parameters.st" "${WORK}/plc/parameters.st")
file(COPY_FILE "${SOURCE}/examples/ci/plchook-lint.toml" "${WORK}/plchook-lint.toml")

read_yaml("${WORKFLOW}" pipeline)
set(job plchook-lint)
expect_type("${pipeline}" OBJECT ${job})
expect_type("${pipeline}" STRING ${job} image)
expect_type("${pipeline}" ARRAY ${job} script)
string(JSON version ERROR_VARIABLE err GET "${pipeline}" ${job} variables PLCHOOK_VERSION)
if(NOT version STREQUAL VERSION)
  message(FATAL_ERROR "${WORKFLOW} fetches plchook-lint '${version}', this is ${VERSION}")
endif()

set(outputs "")
set(downloaded "")
foreach(part before_script script)
  string(JSON count ERROR_VARIABLE err LENGTH "${pipeline}" ${job} ${part})
  if(err)
    continue()
  endif()
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    expect_type("${pipeline}" STRING ${job} ${part} ${i})
    string(JSON line GET "${pipeline}" ${job} ${part} ${i})
    string(REPLACE "\${PLCHOOK_VERSION}" "${version}" line "${line}")
    if(line MATCHES "^apt-get (update|install -y) -qq( [a-z0-9-]+)*$")
      # the image's own packages
    elseif(line MATCHES "^curl -fsSL -o ([^ ]+) \"\\\${PLCHOOK_DOWNLOAD}/([^\"/]+)\"$")
      set(downloaded "${CMAKE_MATCH_1}")
      expect_built_package("${CMAKE_MATCH_2}")
    elseif(line MATCHES "^apt-get install -y \\./([^ ]+)$")
      if(NOT CMAKE_MATCH_1 STREQUAL downloaded)
        message(FATAL_ERROR "${WORKFLOW} installs ${CMAKE_MATCH_1}, not what it fetched")
      endif()
    elseif(line MATCHES "^plchook-lint ")
      run_lint_line("${line}")
      if(line MATCHES "--format gitlab --output ([^ ]+)")
        list(APPEND outputs "gitlab=${CMAKE_MATCH_1}")
      endif()
      string(REGEX MATCHALL "--report [a-z]+=[^ ]+" reports "${line}")
      foreach(report IN LISTS reports)
        string(REPLACE "--report " "" report "${report}")
        list(APPEND outputs "${report}")
      endforeach()
    else()
      message(FATAL_ERROR "${WORKFLOW} runs `${line}`, which this test does not know")
    endif()
  endforeach()
endforeach()
if(downloaded STREQUAL "")
  message(FATAL_ERROR "${WORKFLOW} installs no plchook-lint")
endif()

string(JSON report ERROR_VARIABLE err GET "${pipeline}" ${job} artifacts reports codequality)
if(err OR NOT "gitlab=${report}" IN_LIST outputs)
  message(FATAL_ERROR "${WORKFLOW} gives Code Quality '${report}', its lint step writes "
                      "'${outputs}'")
endif()
# Test results, when the job gives them, are the JUnit report of the same run.
string(JSON junit ERROR_VARIABLE no_junit GET "${pipeline}" ${job} artifacts reports junit)
if(NOT no_junit)
  if(NOT "junit=${junit}" IN_LIST outputs)
    message(FATAL_ERROR "${WORKFLOW} gives test results '${junit}', its lint step writes "
                        "'${outputs}'")
  endif()
  file(READ "${WORK}/${junit}" results)
  if(NOT results MATCHES "^<\\?xml[^>]*\\?>\n<testsuites[ >]")
    message(FATAL_ERROR "${junit} is no JUnit XML of test suites")
  endif()
  message(STATUS "test results get ${junit}, JUnit XML, from the same run")
endif()
string(JSON when ERROR_VARIABLE err GET "${pipeline}" ${job} artifacts when)
if(NOT when STREQUAL "always")
  message(FATAL_ERROR "${WORKFLOW}: the job fails on findings, and its report is kept only on "
                      "success unless artifacts: when: always")
endif()

file(READ "${WORK}/${report}" issues)
string(JSON count ERROR_VARIABLE err LENGTH "${issues}")
if(err OR count EQUAL 0)
  message(FATAL_ERROR "${report} is no array of issues (${err})")
endif()
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  foreach(key description check_name fingerprint severity)
    expect_type("${issues}" STRING ${i} ${key})
  endforeach()
  expect_type("${issues}" STRING ${i} location path)
  expect_type("${issues}" NUMBER ${i} location lines begin)
  string(JSON path GET "${issues}" ${i} location path)
  if(NOT path STREQUAL "plc/parameters.st")
    message(FATAL_ERROR "${report}: issue ${i} is in '${path}', not the repository's path")
  endif()
endforeach()
message(STATUS "Code Quality gets ${report}, ${count} issues, written by the lint step")
