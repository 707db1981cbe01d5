# What the report validators share (include() it): plchook_produce_report() runs PRODUCER (a
# command list joined by "|") with REPORT as its last argument and fails unless it wrote REPORT
# and exited 0, 1 or 2 (EXPECT_STATUS, when given).
function(plchook_produce_report)
  string(REPLACE "|" ";" producer "${PRODUCER}")
  file(REMOVE "${REPORT}")
  execute_process(COMMAND ${producer} "${REPORT}" RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT status MATCHES "^(0|1|2)$" OR NOT EXISTS "${REPORT}")
    message(FATAL_ERROR "no report written (exit status ${status}):\n${output}")
  endif()
  if(EXPECT_STATUS AND NOT status STREQUAL EXPECT_STATUS)
    message(FATAL_ERROR "exit status ${status}, expected ${EXPECT_STATUS}:\n${output}")
  endif()
endfunction()
