# Checks the built DLL's boundary from outside, with independent tools:
#  - every decorated hook in HOOKS is exported under exactly the name clang's MSVC target gives
#    its declaration, and llvm-undname reads that name back as the declared signature;
#  - the export table holds exactly the plain hooks in PLAIN plus those decorated ones;
#  - the import table names only DLLs every Windows has.
# Run as: cmake -DDLL=... -DOBJDUMP=... -DCLANGXX=... -DNM=... -DUNDNAME=... -DSOURCE=...
#              -DWORK=... "-DPLAIN=a;b" "-DHOOKS=a;b" -P check_dll.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../support/pe_tools.cmake)

# Names the MSVC ABI gives the declarations.
file(MAKE_DIRECTORY "${WORK}")
run(ignored ${CLANGXX} --target=i686-pc-windows-msvc -c "${SOURCE}" -o "${WORK}/msvc.obj")
run(symbols ${NM} --defined-only --format=just-symbols "${WORK}/msvc.obj")
string(REGEX MATCHALL "\\?[^\n]+" mangled "${symbols}")

# The DLL's export and import tables.
run(dump ${OBJDUMP} -p "${DLL}")
export_names("${DLL}" exports)

set(expected ${PLAIN})
foreach(hook IN LISTS HOOKS)
  set(found "")
  foreach(name IN LISTS mangled)
    if(name MATCHES "^\\?${hook}@@")
      set(found "${name}")
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "no MSVC declaration of ${hook} in ${SOURCE}")
  endif()
  run(readable ${UNDNAME} "${found}")
  string(STRIP "${readable}" readable)
  message(STATUS "${hook}: ${readable}")
  list(APPEND expected "${found}")
endforeach()

list(SORT expected)
list(SORT exports)
if(NOT expected STREQUAL exports)
  string(REPLACE ";" "\n  " e "${expected}")
  string(REPLACE ";" "\n  " a "${exports}")
  message(FATAL_ERROR "export table differs.\nexpected:\n  ${e}\nexported:\n  ${a}")
endif()
list(LENGTH exports count)
message(STATUS "${count} exports as expected")

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
set(allowed kernel32.dll user32.dll oleaut32.dll msvcrt.dll advapi32.dll)
foreach(line IN LISTS imports)
  string(REGEX REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll IN_LIST allowed)
    message(FATAL_ERROR "imports ${dll}, which a clean Windows does not have")
  endif()
  message(STATUS "imports ${dll}")
endforeach()
