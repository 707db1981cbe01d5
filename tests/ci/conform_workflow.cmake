# The example GitHub Actions job that runs conform on Windows, checked as GitHub reads it and by
# running what it runs:
#  - the workflow has the shape GitHub requires and runs on Windows, the version it fetches is
#    this one and the ZIP it fetches by that name is the release ZIP;
#  - every command of its scripts is one this test knows; the PowerShell step's download and
#    unpacking give the folder the cmd step uses;
#  - the cmd step runs as written under Wine's cmd, with the job's environment, in a folder that
#    holds the unpacked release ZIP and the release's DLL where PLCHOOK_DLL says: conform passes.
# Run as: cmake -DPYTHON=... -DWORKFLOW=... -DZIP=... -DNAME=... -DVERSION=... "-DEMULATOR=..."
#              -DWORK=... -P conform_workflow.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/workflow.cmake)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/temp")

read_yaml("${WORKFLOW}" workflow)
check_workflow("${workflow}" runs steps)
string(JSON runner GET "${workflow}" jobs conform runs-on)
if(NOT runner MATCHES "^windows-")
  message(FATAL_ERROR "${WORKFLOW}: the conform job runs on ${runner}, not Windows")
endif()
expect_job_version("${workflow}" conform plchook)
job_env("${workflow}" conform PLCHOOK_DLL dll)

set(fetched "")
set(unpacked FALSE)
run_lines("${runs}" shells lines)
set(i 0)
foreach(shell line IN ZIP_LISTS shells lines)
  math(EXPR i "${i} + 1")
  if(shell STREQUAL "pwsh")
    fetch_release("${line}" "${VERSION}" fetched unpacked)
  elseif(shell STREQUAL "cmd"
         AND line MATCHES "^plchook-%PLCHOOK_VERSION%-win32\\\\plchook-host\\.exe ")
    if(NOT unpacked)
      message(FATAL_ERROR "${WORKFLOW} runs plchook-host before it unpacks the release")
    endif()
    # The job's own DLL, here the release's, where the job's environment says.
    string(REPLACE "\\" "/" dll_path "${dll}")
    get_filename_component(dll_dir "${WORK}/${dll_path}" DIRECTORY)
    file(MAKE_DIRECTORY "${dll_dir}")
    file(COPY_FILE "${WORK}/${NAME}/plchook.dll" "${WORK}/${dll_path}")
    string(CONCAT setup "set \"TEMP=%~dp0\"\r\nset \"TMP=%~dp0\"\r\n"
           "set \"PLCHOOK_VERSION=${VERSION}\"\r\nset \"PLCHOOK_DLL=${dll}\"\r\n")
    run_cmd_line("${line}" ${i} "${setup}" rc out err)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "pass  ")
      message(FATAL_ERROR "`${line}` exits ${rc}, expected 0:\n${out}${err}")
    endif()
    message(STATUS "`${line}` runs: exit ${rc}")
  else()
    message(FATAL_ERROR "${WORKFLOW} runs `${line}` (${shell}), which this test does not know")
  endif()
endforeach()
