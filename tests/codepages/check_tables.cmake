cmake_minimum_required(VERSION 3.25)
# Makes the tables of CODEPAGE again under LOCALE with GENERATOR ("|"-separated command) into
# ACTUAL, and requires them to equal the checked-in EXPECTED.
string(REPLACE "|" ";" GENERATOR "${GENERATOR}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=${LOCALE} ${GENERATOR} ${CODEPAGE}
                OUTPUT_FILE ${ACTUAL} ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_codepage_tables ${CODEPAGE} under ${LOCALE}: status ${status}\n${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED} ${ACTUAL} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the tables in ${EXPECTED} are not what the platform gives (${ACTUAL})")
endif()
