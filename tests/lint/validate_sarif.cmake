cmake_minimum_required(VERSION 3.25)
# Runs PRODUCER (a command list joined by "|") with SARIF as its last argument, then the SARIF
# multitool's validation with the code-scanning rules on that file; any error fails. The
# validator exits 0 also when it reports errors, so its output is read.
string(REPLACE "|" ";" PRODUCER "${PRODUCER}")
include(${CMAKE_CURRENT_LIST_DIR}/../support/needs.cmake)
plchook_needs("${VALIDATOR}" "scripts/install-deps.sh installs the SARIF multitool")
file(REMOVE "${SARIF}")
execute_process(COMMAND ${PRODUCER} "${SARIF}" RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT status MATCHES "^(0|1|2)$" OR NOT EXISTS "${SARIF}")
  message(FATAL_ERROR "no SARIF written (exit status ${status}):\n${output}")
endif()
if(EXPECT_STATUS AND NOT status STREQUAL EXPECT_STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECT_STATUS}:\n${output}")
endif()
set(ENV{DOTNET_SYSTEM_GLOBALIZATION_INVARIANT} 1)
execute_process(COMMAND "${VALIDATOR}" validate --rule-kind "Gh;Sarif" "${SARIF}"
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT status EQUAL 0 OR report MATCHES ": error [A-Z]+[0-9]+" OR
   NOT report MATCHES "Analysis completed successfully")
  file(READ "${SARIF}" sarif)
  message(FATAL_ERROR "validation failed (exit status ${status}):\n${report}\n${sarif}")
endif()
message("${report}")
