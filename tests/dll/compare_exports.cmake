# The msvc-check DLL's export table must hold exactly the names of the MinGW DLL's.
# Run as: cmake -DDLL=... -DMINGW_DLL=... -DOBJDUMP=... -P compare_exports.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../support/pe_tools.cmake)

export_names("${DLL}" msvc)
export_names("${MINGW_DLL}" mingw)
list(LENGTH mingw count)
if(NOT count EQUAL 18)
  message(FATAL_ERROR "the MinGW DLL exports ${count} names, not the eighteen hooks")
endif()
if(NOT msvc STREQUAL mingw)
  string(REPLACE ";" "\n  " a "${msvc}")
  string(REPLACE ";" "\n  " b "${mingw}")
  message(FATAL_ERROR "export tables differ.\nmsvc-check:\n  ${a}\nMinGW:\n  ${b}")
endif()
message(STATUS "the MSVC-mode DLL exports the MinGW DLL's ${count} names")
