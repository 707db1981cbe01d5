# The msvc-check DLL's export table must hold exactly the names of the MinGW DLL's, which are the
# .def's.
# Run as: cmake -DDLL=... -DMINGW_DLL=... -DDEF=... -DOBJDUMP=... -P compare_exports.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../support/pe_tools.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/needs.cmake)
plchook_needs("${MINGW_DLL}" "build the win32 preset first")

export_names("${DLL}" msvc)
export_names("${MINGW_DLL}" mingw)
def_export_names("${DEF}" listed)
list(LENGTH mingw count)
if(NOT mingw STREQUAL listed)
  string(REPLACE ";" "\n  " a "${mingw}")
  string(REPLACE ";" "\n  " b "${listed}")
  message(FATAL_ERROR "the MinGW DLL exports other names than ${DEF} lists.\nMinGW:\n  ${a}\n"
                      ".def:\n  ${b}")
endif()
if(NOT msvc STREQUAL mingw)
  string(REPLACE ";" "\n  " a "${msvc}")
  string(REPLACE ";" "\n  " b "${mingw}")
  message(FATAL_ERROR "export tables differ.\nmsvc-check:\n  ${a}\nMinGW:\n  ${b}")
endif()
message(STATUS "the MSVC-mode DLL exports the MinGW DLL's ${count} names")
