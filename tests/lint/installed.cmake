cmake_minimum_required(VERSION 3.25)
# Installs the lint preset's BUILD into PREFIX and runs the installed plchook-lint on the bundled
# example from SOURCE: findings (exit 1) and the report in EXPECTED.
include(${CMAKE_CURRENT_LIST_DIR}/../support/needs.cmake)
plchook_needs("${BUILD}/plchook-lint" "build the lint preset first")
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} failed: ${status}")
endif()
foreach(file bin/plchook-lint share/doc/plchook-lint/README.md
             share/doc/plchook-lint/examples/parameters.st)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND "${PREFIX}/bin/plchook-lint" examples/parameters.st
                WORKING_DIRECTORY "${SOURCE}" OUTPUT_VARIABLE output RESULT_VARIABLE status)
file(READ "${EXPECTED}" expected)
if(NOT status EQUAL 1 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "installed plchook-lint: exit ${status}, report:\n${output}")
endif()
