# The msvc-check build (see clang-cl-i686-msvc.cmake): import libraries lld-link takes, and the
# check of the DLL's export table against the MinGW DLL's.
find_program(PLCHOOK_LLVM_NM NAMES llvm-nm llvm-nm-14 REQUIRED)
find_program(PLCHOOK_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
find_program(PLCHOOK_READOBJ NAMES i686-w64-mingw32-objdump REQUIRED)
set(PLCHOOK_WINE_IMPORT_LIBS /usr/lib/i386-linux-gnu/wine/i386-windows CACHE PATH
    "Wine's i386 import libraries")
set(PLCHOOK_MINGW_DLL ${PROJECT_SOURCE_DIR}/build/win32/plchook.dll CACHE FILEPATH
    "The MinGW build's plchook.dll, whose export table the check's DLL must have")

# lld-link refuses Wine's own import libraries (they are not /safeseh-compatible); llvm-dlltool
# makes ones it takes from the same names, undecorated (-k) as the DLLs export them.
set(import_dir ${CMAKE_BINARY_DIR}/import)
file(MAKE_DIRECTORY ${import_dir})
foreach(lib kernel32 user32 oleaut32)
  execute_process(COMMAND ${PLCHOOK_LLVM_NM} ${PLCHOOK_WINE_IMPORT_LIBS}/lib${lib}.a
                  OUTPUT_VARIABLE symbols ERROR_QUIET)
  string(REGEX MATCHALL " I __imp__[^\n]+" imports "${symbols}")
  list(TRANSFORM imports REPLACE " I __imp__" "")
  list(REMOVE_DUPLICATES imports)
  list(SORT imports)
  list(JOIN imports "\n" imports)
  file(WRITE ${import_dir}/${lib}.def "LIBRARY ${lib}.dll\nEXPORTS\n${imports}\n")
  execute_process(COMMAND ${PLCHOOK_DLLTOOL} -m i386 -k -d ${import_dir}/${lib}.def
                          -l ${import_dir}/${lib}.lib RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "llvm-dlltool could not make ${lib}.lib")
  endif()
endforeach()
target_link_directories(plchook_options INTERFACE ${import_dir})
# Only the libraries the targets name, and kernel32, which every Windows program links.
set(CMAKE_C_STANDARD_LIBRARIES kernel32.lib)
set(CMAKE_CXX_STANDARD_LIBRARIES kernel32.lib)

enable_testing()
add_test(NAME msvc_exports
  COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:plchook> -DMINGW_DLL=${PLCHOOK_MINGW_DLL}
    -DDEF=${PROJECT_SOURCE_DIR}/src/hooks/plchook.def -DOBJDUMP=${PLCHOOK_READOBJ}
    -P ${PROJECT_SOURCE_DIR}/tests/dll/compare_exports.cmake)
# Passed over, with its reason, while the win32 preset's DLL is not built (tests/support/needs.cmake).
set_tests_properties(msvc_exports PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")

# The portable build's case folding is no part of the DLL, but it is portable code: compiled too.
add_library(plchook_msvc_portable_seam OBJECT src/common/case_fold_ascii.cpp)
target_include_directories(plchook_msvc_portable_seam PRIVATE src/common)
target_link_libraries(plchook_msvc_portable_seam PRIVATE plchook_options)
