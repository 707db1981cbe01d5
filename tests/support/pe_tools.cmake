# Helpers of the test scripts that read built binaries (include() it).

# Runs a command and keeps its standard output in `out`; any failure ends the script.
function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${text}\n${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The names in the export name table of `dll` as OBJDUMP prints them, sorted.
function(export_names dll out)
  if(NOT EXISTS "${dll}")
    message(FATAL_ERROR "${dll} is missing")
  endif()
  run(dump ${OBJDUMP} -p "${dll}")
  string(FIND "${dump}" "[Ordinal/Name Pointer] Table" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${dll} has no export name table")
  endif()
  string(SUBSTRING "${dump}" ${start} -1 table)
  string(FIND "${table}" "\n\n" end)
  string(SUBSTRING "${table}" 0 ${end} table)
  string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" rows "${table}")
  list(TRANSFORM rows REPLACE "^\\[ *[0-9]+\\] " "")
  list(SORT rows)
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()
