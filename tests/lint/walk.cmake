cmake_minimum_required(VERSION 3.25)
# Runs the lint PROGRAM (joined by "|") with --follow-links on a tree in WORK that holds a named
# pipe among its sources, a linked folder whose file has the only finding, and a link back to the tree's root:
# the pipe is named as not checked and never opened, the linked file is checked once, and the run
# ends (a hang fails at the time limit). EXE, when set, is the program the build of another preset
# makes.
if(EXE)
  include(${CMAKE_CURRENT_LIST_DIR}/../support/needs.cmake)
  plchook_needs("${EXE}" "build the win64 preset first")
endif()
string(REPLACE "|" ";" PROGRAM "${PROGRAM}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/tree/sub" "${WORK}/target")
file(WRITE "${WORK}/tree/a.st" "{MIN=0 MAX=9}\n")
file(WRITE "${WORK}/target/linked.st" "{MIN=5 MAX=1}\n")
file(CREATE_LINK ../../target "${WORK}/tree/sub/linked" SYMBOLIC)
file(CREATE_LINK .. "${WORK}/tree/sub/loop" SYMBOLIC)
execute_process(COMMAND mkfifo "${WORK}/tree/pipe.st" RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "mkfifo failed")
endif()
execute_process(COMMAND ${PROGRAM} --follow-links tree WORKING_DIRECTORY "${WORK}" TIMEOUT 120
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
set(expected "tree/sub/linked/linked.st:1:1: error: MinExtern >= MaxExtern [code 5]\n1 finding(s) in 2 pragma(s) of 2 file(s); 1 file(s) could not be checked\n")
if(NOT status STREQUAL "2" OR NOT output STREQUAL expected
   OR NOT errors MATCHES "^[^\n]*: cannot read tree/pipe.st: not a regular file[^\n]*\n$")
  message(FATAL_ERROR "exit status ${status}, expected 2\n${output}${errors}")
endif()
