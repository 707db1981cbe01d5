cmake_minimum_required(VERSION 3.25)
# plchook-lint.exe's ZIPs (the win64 preset's) as their reader gets them: exactly the program, its
# README (packaging/plchook-lint-README.md with the version filled in), the licence and the
# checksums, and the PDB in the debug ZIP; the program stripped, the one the differential test ran,
# its PDB and version resource matching (tests/release/shipped_binary.cmake); importing only DLLs
# every Windows has; and the shipped program gives the example's report under Wine.
# Run as: cmake -DZIP=... -DDEBUG_ZIP=... -DNAME=... -DVERSION=... -DEXE=... -DOBJCOPY=...
#              -DOBJDUMP=... -DREADOBJ=... -DPDBUTIL=... -DEMULATOR=a|b -DSOURCE=... -DEXPECTED=...
#              -DWORK=... [-DOSSLSIGNCODE=... when signed] -P windows_package.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../support/needs.cmake)
plchook_needs("${ZIP}" "build the win64 preset first")
include(${CMAKE_CURRENT_LIST_DIR}/../support/pe_tools.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../release/shipped_binary.cmake)
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
run(ignored ${CMAKE_COMMAND} -E chdir "${WORK}" ${CMAKE_COMMAND} -E tar xf "${ZIP}")
run(ignored ${CMAKE_COMMAND} -E chdir "${WORK}" ${CMAKE_COMMAND} -E tar xf "${DEBUG_ZIP}")
set(pkg "${WORK}/${NAME}")
set(dbg "${WORK}/${NAME}-debug")
foreach(tree_files "${pkg}|LICENSE;README.md;SHA256SUMS;plchook-lint.exe"
                   "${dbg}|LICENSE;SHA256SUMS;plchook-lint.pdb")
  string(REPLACE "|" ";" parts "${tree_files}")
  list(POP_FRONT parts tree)
  file(GLOB found LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
  list(SORT found)
  if(NOT found STREQUAL parts)
    message(FATAL_ERROR "${tree} holds ${found}, expected ${parts}")
  endif()
  file(READ "${tree}/LICENSE" shipped)
  file(READ "${SOURCE}/LICENSE" licence)
  if(NOT shipped STREQUAL licence)
    message(FATAL_ERROR "${tree}/LICENSE is not the repository's licence")
  endif()
  check_sums("${tree}")
endforeach()
check_shipped("${EXE}" "${pkg}" "${dbg}")

run(imports ${OBJDUMP} -p "${pkg}/plchook-lint.exe")
string(REGEX MATCHALL "DLL Name: [^\n]*" dlls "${imports}")
string(REPLACE "DLL Name: " "" dlls "${dlls}")
string(TOLOWER "${dlls}" dlls)
list(SORT dlls)
if(NOT dlls STREQUAL "kernel32.dll;msvcrt.dll;user32.dll")
  message(FATAL_ERROR "plchook-lint.exe imports ${dlls}, not only what every Windows has")
endif()

file(READ "${SOURCE}/packaging/plchook-lint-README.md" readme)
string(REPLACE "@VERSION@" "${VERSION}" readme "${readme}")
file(READ "${pkg}/README.md" shipped)
if(NOT shipped STREQUAL readme OR shipped MATCHES "@[A-Z_]+@")
  message(FATAL_ERROR "README.md is not packaging/plchook-lint-README.md of version ${VERSION}")
endif()

execute_process(COMMAND ${EMULATOR} "${pkg}/plchook-lint.exe" examples/parameters.st
                WORKING_DIRECTORY "${SOURCE}" OUTPUT_VARIABLE output RESULT_VARIABLE status)
file(READ "${EXPECTED}" expected)
if(NOT status EQUAL 1 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "the shipped plchook-lint.exe: exit ${status}, report:\n${output}")
endif()
message(STATUS "${NAME}.zip: the tested program stripped, its PDB, the example's report")
