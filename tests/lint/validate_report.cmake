cmake_minimum_required(VERSION 3.25)
# Writes REPORT by PRODUCER (produce_report.cmake), then runs VALIDATE (a command list joined by
# "|") with REPORT as its last argument; the validator's failure fails the test. NEEDS is the
# validator's program, which scripts/install-deps.sh installs.
string(REPLACE "|" ";" VALIDATE "${VALIDATE}")
include(${CMAKE_CURRENT_LIST_DIR}/../support/needs.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/produce_report.cmake)
plchook_needs("${NEEDS}" "scripts/install-deps.sh installs it")
plchook_produce_report()
execute_process(COMMAND ${VALIDATE} "${REPORT}" RESULT_VARIABLE status OUTPUT_VARIABLE verdict
                ERROR_VARIABLE verdict)
if(NOT status EQUAL 0)
  file(READ "${REPORT}" report)
  message(FATAL_ERROR "not valid (exit status ${status}):\n${verdict}\n${report}")
endif()
message("${verdict}")
