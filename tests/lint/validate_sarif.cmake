cmake_minimum_required(VERSION 3.25)
# Writes SARIF by PRODUCER (produce_report.cmake), then runs the SARIF multitool's validation with
# the code-scanning rules on that file; any error fails. The validator exits 0 also when it
# reports errors, so its output is read.
include(${CMAKE_CURRENT_LIST_DIR}/../support/needs.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/produce_report.cmake)
plchook_needs("${VALIDATOR}" "scripts/install-deps.sh installs the SARIF multitool")
set(REPORT "${SARIF}")
plchook_produce_report()
set(ENV{DOTNET_SYSTEM_GLOBALIZATION_INVARIANT} 1)
execute_process(COMMAND "${VALIDATOR}" validate --rule-kind "Gh;Sarif" "${SARIF}"
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT status EQUAL 0 OR report MATCHES ": error [A-Z]+[0-9]+" OR
   NOT report MATCHES "Analysis completed successfully")
  file(READ "${SARIF}" sarif)
  message(FATAL_ERROR "validation failed (exit status ${status}):\n${report}\n${sarif}")
endif()
message("${report}")
