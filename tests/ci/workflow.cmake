# Helpers of the tests of the example CI files (include() it).

# Reads the YAML file `file` (through PYTHON and yaml_to_json.py) into `out` as JSON.
function(read_yaml file out)
  execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/yaml_to_json.py "${file}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE json ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${file} is not well-formed YAML:\n${err}")
  endif()
  set(${out} "${json}" PARENT_SCOPE)
endfunction()

# Fails unless member `key` of the JSON `json` (a path of keys) has the JSON type `type`.
function(expect_type json type)
  string(JSON actual ERROR_VARIABLE err TYPE "${json}" ${ARGN})
  if(err OR NOT actual STREQUAL type)
    string(REPLACE ";" "." path "${ARGN}")
    message(FATAL_ERROR "${WORKFLOW}: ${path} is not ${type} (${actual}${err})")
  endif()
endfunction()

# Checks the shape GitHub Actions requires of the workflow `json` and returns its steps' run
# scripts in `runs` (a list of "job|step|shell|script", the script's lines joined by \n) and the
# JSON of every step in `steps`.
function(check_workflow json runs steps)
  expect_type("${json}" STRING name)
  expect_type("${json}" OBJECT on)
  expect_type("${json}" OBJECT jobs)
  string(JSON job_count LENGTH "${json}" jobs)
  if(job_count EQUAL 0)
    message(FATAL_ERROR "${WORKFLOW} has no job")
  endif()
  set(all_runs "")
  set(all_steps "")
  math(EXPR last_job "${job_count} - 1")
  foreach(j RANGE ${last_job})
    string(JSON job MEMBER "${json}" jobs ${j})
    expect_type("${json}" STRING jobs ${job} runs-on)
    expect_type("${json}" ARRAY jobs ${job} steps)
    string(JSON step_count LENGTH "${json}" jobs ${job} steps)
    math(EXPR last_step "${step_count} - 1")
    foreach(s RANGE ${last_step})
      string(JSON step GET "${json}" jobs ${job} steps ${s})
      string(JSON uses ERROR_VARIABLE no_uses GET "${step}" uses)
      string(JSON run ERROR_VARIABLE no_run GET "${step}" run)
      if(no_uses AND no_run OR NOT no_uses AND NOT no_run)
        message(FATAL_ERROR "${WORKFLOW}: step ${s} of ${job} has not one of uses and run")
      endif()
      if(NOT no_uses AND NOT uses MATCHES "^[A-Za-z0-9_.-]+/[A-Za-z0-9_./-]+@v[0-9]+$")
        message(FATAL_ERROR "${WORKFLOW}: ${uses} is not an action at a major version")
      endif()
      string(JSON shell ERROR_VARIABLE no_shell GET "${step}" shell)
      if(no_shell)
        set(shell default)
      elseif(NOT shell MATCHES "^(bash|pwsh|powershell|cmd|sh)$")
        message(FATAL_ERROR "${WORKFLOW}: ${shell} is not a shell of GitHub's runners")
      endif()
      if(NOT no_run)
        string(REPLACE ";" "\\;" run "${run}")
        list(APPEND all_runs "${job}|${s}|${shell}|${run}")
      endif()
      string(REPLACE ";" "\\;" step "${step}")
      list(APPEND all_steps "${step}")
    endforeach()
  endforeach()
  set(${runs} "${all_runs}" PARENT_SCOPE)
  set(${steps} "${all_steps}" PARENT_SCOPE)
endfunction()

# The value of `name` in the env of job `job`, with the workflow's `${{ vars.X }}` expressions
# left as written.
function(job_env json job name out)
  string(JSON value ERROR_VARIABLE err GET "${json}" jobs ${job} env ${name})
  if(err)
    message(FATAL_ERROR "${WORKFLOW}: job ${job} sets no ${name}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# A PowerShell line of a Windows job that fetches the release ZIP (NAME.zip, from a repository
# variable's address) into the file it names, kept in `fetched_var`, or unpacks that file into the
# job's folder: ZIP is unpacked into WORK and `unpacked_var` set. Any other line fails.
function(fetch_release line version fetched_var unpacked_var)
  string(REPLACE "$env:PLCHOOK_VERSION" "${version}" line "${line}")
  if(line MATCHES "^Invoke-WebRequest \"\\\${{ vars\\.[A-Z_]+ }}/([^\"/]+)\" -OutFile ([^ ]+)$")
    if(NOT CMAKE_MATCH_1 STREQUAL "${NAME}.zip")
      message(FATAL_ERROR "${WORKFLOW} fetches ${CMAKE_MATCH_1}, the release is ${NAME}.zip")
    endif()
    set(${fetched_var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
  elseif(line MATCHES "^Expand-Archive ([^ ]+) -DestinationPath \\.$"
         AND CMAKE_MATCH_1 STREQUAL "${${fetched_var}}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${ZIP}" WORKING_DIRECTORY "${WORK}"
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${ZIP} does not unpack (${rc})")
    endif()
    set(${unpacked_var} TRUE PARENT_SCOPE)
  else()
    message(FATAL_ERROR "${WORKFLOW} runs `${line}` in PowerShell, unknown to this test")
  endif()
endfunction()

# The lines of the run scripts `runs` (as check_workflow gives them), stripped, blank ones left
# out: each in `lines_var`, and beside it in `shells_var` its step's shell (default: none named).
# Walk them with foreach(shell line IN ZIP_LISTS ...).
function(run_lines runs shells_var lines_var)
  set(shells "")
  set(lines "")
  foreach(entry IN LISTS runs)
    string(REGEX MATCH "^[^|]*\\|[^|]*\\|([^|]*)\\|" ignored "${entry}")
    set(shell "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "^[^|]*\\|[^|]*\\|[^|]*\\|" "" script "${entry}")
    string(REPLACE "\n" ";" script_lines "${script}")
    foreach(line IN LISTS script_lines)
      string(STRIP "${line}" line)
      if(NOT line STREQUAL "")
        list(APPEND shells "${shell}")
        list(APPEND lines "${line}")
      endif()
    endforeach()
  endforeach()
  set(${shells_var} "${shells}" PARENT_SCOPE)
  set(${lines_var} "${lines}" PARENT_SCOPE)
endfunction()

# Fails unless job `job` of the workflow `json` fetches this version, VERSION (its env's
# PLCHOOK_VERSION); `what` names what it fetches.
function(expect_job_version json job what)
  job_env("${json}" ${job} PLCHOOK_VERSION version)
  if(NOT version STREQUAL VERSION)
    message(FATAL_ERROR "${WORKFLOW} fetches ${what} ${version}, this is ${VERSION}")
  endif()
endfunction()

# Fails unless the workflow `json` may upload to code scanning and one of its `steps` uploads a
# file of `written` (what its lint step writes, relative to WORK), which must be SARIF 2.1.0.
function(expect_uploaded_sarif json steps written)
  string(JSON scanning ERROR_VARIABLE err GET "${json}" permissions security-events)
  if(NOT scanning STREQUAL "write")
    message(FATAL_ERROR "${WORKFLOW}: uploading to code scanning needs security-events: write")
  endif()
  set(uploaded "")
  foreach(step IN LISTS steps)
    string(JSON uses ERROR_VARIABLE err GET "${step}" uses)
    if(uses MATCHES "^github/codeql-action/upload-sarif@")
      string(JSON uploaded GET "${step}" with sarif_file)
    endif()
  endforeach()
  if(uploaded STREQUAL "" OR NOT uploaded IN_LIST written)
    message(FATAL_ERROR "${WORKFLOW} uploads '${uploaded}', its lint step writes '${written}'")
  endif()
  file(READ "${WORK}/${uploaded}" sarif)
  string(JSON sarif_version ERROR_VARIABLE err GET "${sarif}" version)
  if(NOT sarif_version STREQUAL "2.1.0")
    message(FATAL_ERROR "${uploaded} is not SARIF 2.1.0 (${sarif_version}${err})")
  endif()
  message(STATUS "code scanning gets ${uploaded}, SARIF ${sarif_version}, written by the lint step")
endfunction()

# Fails unless the lint preset's package target makes `package` (in BUILD), which a job fetches.
function(expect_built_package package)
  if(NOT EXISTS "${BUILD}/${package}")
    message(FATAL_ERROR "${WORKFLOW} fetches ${package}, which the lint preset's package target "
                        "does not make")
  endif()
endfunction()

# Runs a job's `plchook-lint ARGS` line as written, with LINT in WORK: on the example sources it
# must exit 1 (findings).
function(run_lint_line line)
  string(REGEX REPLACE "^plchook-lint" "" args "${line}")
  separate_arguments(args UNIX_COMMAND "${args}")
  execute_process(COMMAND "${LINT}" ${args} WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 1)
    message(FATAL_ERROR "`${line}` exits ${rc} on the example sources, expected 1:\n${err}")
  endif()
  message(STATUS "`${line}` runs: exit ${rc}")
endfunction()

# Runs a cmd line of a Windows job as written, under the Wine of EMULATOR, in WORK: from the
# batch file temp/`name`.bat, after `setup` (batch lines, each ended by CRLF). Its exit in
# `rc_var`, its standard output and error in `out_var` and `err_var`.
function(run_cmd_line line name setup rc_var out_var err_var)
  file(WRITE "${WORK}/temp/${name}.bat" "@echo off\r\n${setup}${line}\r\n")
  execute_process(COMMAND ${EMULATOR} cmd /c "temp\\${name}.bat" WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${err_var} "${err}" PARENT_SCOPE)
endfunction()
