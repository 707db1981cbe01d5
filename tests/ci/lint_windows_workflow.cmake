# The example GitHub Actions job that runs plchook-lint.exe on Windows, checked as GitHub reads it
# and by running what it runs:
#  - the workflow has the shape GitHub requires and runs on Windows, the version it fetches is
#    this one and the ZIP it fetches by that name is plchook-lint.exe's;
#  - the PowerShell step's download and unpacking give the folder the cmd step uses;
#  - the cmd step runs as written under 64-bit Wine's cmd, with the job's environment, on a plc
#    folder of the example sources: exit 1 (findings), and code scanning is given the SARIF 2.1.0
#    file it writes.
# Run as: cmake -DPYTHON=... -DWORKFLOW=... -DZIP=... -DNAME=... -DVERSION=... "-DEMULATOR=a|b"
#              -DSOURCE=... -DWORK=... -P lint_windows_workflow.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../support/needs.cmake)
plchook_needs("${ZIP}" "build the win64 preset first")
include(${CMAKE_CURRENT_LIST_DIR}/workflow.cmake)
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/plc" "${WORK}/temp")
file(COPY_FILE "${SOURCE}/examples/parameters.st" "${WORK}/plc/parameters.st")

read_yaml("${WORKFLOW}" workflow)
check_workflow("${workflow}" runs steps)
string(JSON runner GET "${workflow}" jobs lint runs-on)
if(NOT runner MATCHES "^windows-")
  message(FATAL_ERROR "${WORKFLOW}: the lint job runs on ${runner}, not Windows")
endif()
expect_job_version("${workflow}" lint plchook-lint)

set(fetched "")
set(unpacked FALSE)
set(sarif_outputs "")
run_lines("${runs}" shells lines)
set(i 0)
foreach(shell line IN ZIP_LISTS shells lines)
  math(EXPR i "${i} + 1")
  if(shell STREQUAL "pwsh")
    fetch_release("${line}" "${VERSION}" fetched unpacked)
  elseif(shell STREQUAL "cmd"
         AND line MATCHES "^plchook-lint-%PLCHOOK_VERSION%-win64\\\\plchook-lint\\.exe ")
    if(NOT unpacked)
      message(FATAL_ERROR "${WORKFLOW} runs plchook-lint.exe before it unpacks it")
    endif()
    run_cmd_line("${line}" ${i} "set \"PLCHOOK_VERSION=${VERSION}\"\r\n" rc out err)
    if(NOT rc EQUAL 1)
      message(FATAL_ERROR "`${line}` exits ${rc}, expected 1 (findings):\n${out}${err}")
    endif()
    if(line MATCHES "--format sarif --output ([^ ]+)")
      list(APPEND sarif_outputs "${CMAKE_MATCH_1}")
    endif()
    message(STATUS "`${line}` runs: exit ${rc}")
  else()
    message(FATAL_ERROR "${WORKFLOW} runs `${line}` (${shell}), which this test does not know")
  endif()
endforeach()
expect_uploaded_sarif("${workflow}" "${steps}" "${sarif_outputs}")
