# Checks the release ZIPs as their reader gets them:
#  - exactly the expected files, under one folder named after the version, LICENSE in both;
#  - the DLL and plchook-host stripped, their version resources carrying the version, the source
#    commit and the licence, and each the very binary the tests ran, stripped;
#  - each binary's CodeView record names its PDB in the debug archive by file name only, with
#    that PDB's GUID and age, and llvm-symbolizer turns the address of HDllCheckPragma into its
#    function and source line through the shipped PDB;
#  - SHA256SUMS lists every file with its right hash;
#  - the README is packaging/README.md with only its fields filled in, CONFORM.md the beginning
#    of docs/conform.md naming every check; neither speaks of a build tree;
#  - the shipped plchook-host runs the shipped DLL, and its conform the shipped stand-ins;
#  - the README's demo runs as written under Wine's cmd.
# Run as: cmake -DZIP=... -DDEBUG_ZIP=... -DNAME=... -DVERSION=... -DDLL=... -DHOST=...
#              -DOBJCOPY=... -DOBJDUMP=... -DREADOBJ=... -DPDBUTIL=... -DSYMBOLIZER=...
#              "-DEXAMPLES=a;b" "-DEMULATOR=..." -DWORK=... [-DOSSLSIGNCODE=... when signed]
#              -P check_package.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../support/pe_tools.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/shipped_binary.cmake)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
run(ignored ${CMAKE_COMMAND} -E chdir "${WORK}" ${CMAKE_COMMAND} -E tar xf "${ZIP}")
run(ignored ${CMAKE_COMMAND} -E chdir "${WORK}" ${CMAKE_COMMAND} -E tar xf "${DEBUG_ZIP}")
set(pkg "${WORK}/${NAME}")
set(dbg "${WORK}/${NAME}-debug")

function(expect_files tree)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/*")
  set(expected ${ARGN})
  list(SORT found)
  list(SORT expected)
  if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n  " e "${expected}")
    string(REPLACE ";" "\n  " f "${found}")
    message(FATAL_ERROR "${tree} holds\n  ${f}\nexpected\n  ${e}")
  endif()
endfunction()
file(GLOB top LIST_DIRECTORIES true RELATIVE "${WORK}" "${WORK}/*")
list(SORT top)
if(NOT top STREQUAL "${NAME};${NAME}-debug")
  message(FATAL_ERROR "the archives' top folders are ${top}, expected ${NAME} and ${NAME}-debug")
endif()
expect_files("${pkg}" README.md CONFORM.md LICENSE SHA256SUMS plchook.dll plchook-host.exe
             include/plchook.h include/plchook_hooks.hpp conform/notepad.exe
             conform/ParameterManager.dll ${EXAMPLES})
expect_files("${dbg}" LICENSE SHA256SUMS plchook.pdb plchook-host.pdb)
file(READ "${CMAKE_CURRENT_LIST_DIR}/../../LICENSE" licence)
foreach(tree "${pkg}" "${dbg}")
  file(READ "${tree}/LICENSE" shipped)
  if(NOT shipped STREQUAL licence OR NOT licence MATCHES "^MIT License\n")
    message(FATAL_ERROR "${tree}/LICENSE is not the repository's MIT licence")
  endif()
endforeach()

foreach(tested "${DLL}" "${HOST}")
  check_shipped("${tested}" "${pkg}" "${dbg}")
endforeach()

# A crash address back to a function and line, as the README tells: the module's offset plus its
# image base, read by llvm-symbolizer beside the PDB.
run(exports ${READOBJ} --coff-exports "${pkg}/plchook.dll")
if(NOT exports MATCHES "Name: HDllCheckPragma\n *RVA: 0x([0-9A-Fa-f]+)")
  message(FATAL_ERROR "plchook.dll does not export HDllCheckPragma:\n${exports}")
endif()
set(rva "${CMAKE_MATCH_1}")
run(headers ${OBJDUMP} -p "${pkg}/plchook.dll")
if(NOT headers MATCHES "\nImageBase[ \t]+([0-9a-fA-F]+)\n")
  message(FATAL_ERROR "plchook.dll has no image base")
endif()
set(image_base "${CMAKE_MATCH_1}")
math(EXPR address "0x${image_base} + 0x${rva}" OUTPUT_FORMAT HEXADECIMAL)
# The README's recipe adds the image base it names.
file(READ "${pkg}/README.md" readme)
if(NOT readme MATCHES "preferred image base,[ \n]+0x([0-9A-Fa-f]+)")
  message(FATAL_ERROR "README.md does not name the DLL's preferred image base")
endif()
math(EXPR stated "0x${CMAKE_MATCH_1}")
math(EXPR actual "0x${image_base}")
if(NOT stated EQUAL actual)
  message(FATAL_ERROR "README.md gives the image base 0x${CMAKE_MATCH_1}, the DLL's is "
                      "0x${image_base}")
endif()
run(where ${CMAKE_COMMAND} -E chdir "${dbg}" ${SYMBOLIZER} "--obj=${pkg}/plchook.dll" ${address})
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../../src/hooks/exports.cpp" source)
set(line 0)
set(first 0)
foreach(text IN LISTS source)
  math(EXPR line "${line} + 1")
  if(text MATCHES "^int32_t PLCHOOK_CALL HDllCheckPragma\\(")
    set(first ${line})
  elseif(first AND NOT last AND text STREQUAL "}")
    set(last ${line})
  endif()
endforeach()
if(NOT where MATCHES "^HDllCheckPragma\nC:\\\\plchook\\\\src\\\\hooks\\\\exports\\.cpp:([0-9]+):"
   OR CMAKE_MATCH_1 LESS first OR CMAKE_MATCH_1 GREATER last)
  message(FATAL_ERROR "llvm-symbolizer reads ${address} as\n${where}\nexpected HDllCheckPragma "
                      "in src/hooks/exports.cpp, lines ${first} to ${last}")
endif()
string(REPLACE "\n" " " where "${where}")
message(STATUS "plchook.dll ${address} (HDllCheckPragma) reads back through plchook.pdb: ${where}")

foreach(tree "${pkg}" "${dbg}")
  check_sums("${tree}")
endforeach()
message(STATUS "SHA256SUMS right in both archives")

# The shipped README is packaging/README.md with its fields filled in: VERSION by the version,
# those made from the sources as they make them, any other by one line of text, the same wherever
# it stands. Everything else, the decorated export names with their @ included, is as written.
set(packaging "${CMAKE_CURRENT_LIST_DIR}/../../packaging")
include("${packaging}/fields.cmake")
# The fields made from the sources are expected as the sources make them.
plchook_readme_fields("${packaging}/../include/plchook.h")
set(value_FIXED_ANSWERS "${FIXED_ANSWERS}")
file(READ "${packaging}/README.md" source)
file(READ "${pkg}/README.md" readme)

# Fails naming the first line where `shipped` (from offset `at` of the shipped README) differs
# from `expected`.
function(fail_differs at shipped expected)
  string(SUBSTRING "${readme}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks line)
  # From the start of the line.
  string(FIND "${before}" "\n" start REVERSE)
  math(EXPR start "${start} + 1")
  string(SUBSTRING "${before}" ${start} -1 before)
  set(shipped "${before}${shipped}")
  set(expected "${before}${expected}")
  while(1)
    math(EXPR line "${line} + 1")
    string(FIND "${shipped}" "\n" s)
    string(FIND "${expected}" "\n" e)
    string(SUBSTRING "${shipped}" 0 ${s} s_line)
    string(SUBSTRING "${expected}" 0 ${e} e_line)
    if(NOT s_line STREQUAL e_line OR s EQUAL -1 OR e EQUAL -1)
      break()
    endif()
    math(EXPR s "${s} + 1")
    math(EXPR e "${e} + 1")
    string(SUBSTRING "${shipped}" ${s} -1 shipped)
    string(SUBSTRING "${expected}" ${e} -1 expected)
  endwhile()
  message(FATAL_ERROR "README.md line ${line} differs from packaging/README.md:\n"
                      "  shipped:  ${s_line}\n  expected: ${e_line}")
endfunction()

string(LENGTH "${readme}" readme_length)
set(at 0)
set(rest "${source}")
while(1)
  set(next -1)
  foreach(name IN LISTS PLCHOOK_README_FIELDS)
    string(FIND "${rest}" "@${name}@" p)
    if(p GREATER -1 AND (next EQUAL -1 OR p LESS next))
      set(next ${p})
      set(field ${name})
    endif()
  endforeach()
  string(SUBSTRING "${rest}" 0 ${next} literal)
  string(LENGTH "${literal}" n)
  string(SUBSTRING "${readme}" ${at} ${n} shipped)
  if(NOT shipped STREQUAL literal)
    string(SUBSTRING "${readme}" ${at} -1 shipped)
    fail_differs(${at} "${shipped}" "${literal}")
  endif()
  math(EXPR at "${at} + ${n}")
  if(next EQUAL -1)
    if(NOT at EQUAL readme_length)
      string(SUBSTRING "${readme}" ${at} -1 shipped)
      fail_differs(${at} "${shipped}" "")
    endif()
    break()
  endif()
  string(LENGTH "@${field}@" n)
  math(EXPR after "${next} + ${n}")
  string(SUBSTRING "${rest}" ${after} -1 rest)
  # The field's text ends where the source goes on: at the first line of what follows it.
  string(FIND "${rest}" "\n" n)
  if(n GREATER -1)
    math(EXPR n "${n} + 1")
  endif()
  string(SUBSTRING "${rest}" 0 ${n} follows)
  if(follows STREQUAL "")
    message(FATAL_ERROR "packaging/README.md: nothing after @${field}@ tells where it ends")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 shipped)
  string(FIND "${shipped}" "${follows}" n)
  string(SUBSTRING "${shipped}" 0 ${n} value)
  if(field STREQUAL "VERSION")
    set(expected "${VERSION}")
  elseif(DEFINED value_${field})
    set(expected "${value_${field}}")
  elseif(value MATCHES "^[^\n@]+$")
    set(expected "${value}")
    set(value_${field} "${value}")
  else()
    set(expected "(one line of text for @${field}@)")
  endif()
  if(NOT value STREQUAL expected)
    fail_differs(${at} "${shipped}" "${expected}${follows}")
  endif()
  string(LENGTH "${value}" n)
  math(EXPR at "${at} + ${n}")
endwhile()
if(NOT readme MATCHES "${VERSION}")
  message(FATAL_ERROR "README.md does not name version ${VERSION}")
endif()
message(STATUS "README.md is packaging/README.md with its fields filled in")

# conform's page is docs/conform.md's part for whoever runs conform, and names every check the
# shipped plchook-host runs.
file(READ "${CMAKE_CURRENT_LIST_DIR}/../../docs/conform.md" conform_source)
file(READ "${pkg}/CONFORM.md" conform)
string(FIND "${conform_source}" "${conform}" p)
string(LENGTH "${conform}" n)
if(NOT p EQUAL 0 OR n EQUAL 0)
  message(FATAL_ERROR "CONFORM.md is not the beginning of docs/conform.md")
endif()
execute_process(COMMAND ${EMULATOR} "${pkg}/plchook-host.exe" conform --list
                WORKING_DIRECTORY "${pkg}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
string(REGEX MATCHALL "\n  [a-z]+  " checks "${out}")
if(NOT rc EQUAL 0 OR NOT checks)
  message(FATAL_ERROR "plchook-host conform --list failed (${rc}):\n${out}${err}")
endif()
foreach(check IN LISTS checks)
  string(STRIP "${check}" check)
  if(NOT conform MATCHES "\n\\| `${check}` \\|")
    message(FATAL_ERROR "CONFORM.md does not say what the check ${check} proves")
  endif()
endforeach()

foreach(doc README.md CONFORM.md)
  file(READ "${pkg}/${doc}" text)
  foreach(pattern "build/" "\\\\build\\\\" "scripts/" "wine-run" "\\.sh[^a-z]" "/work/" "ctest"
          "--preset" "src/" "tests/" "docs/" "\\.cpp")
    if(text MATCHES "${pattern}")
      message(FATAL_ERROR "${doc} speaks of the build tree: ${CMAKE_MATCH_0}")
    endif()
  endforeach()
endforeach()

# The shipped plchook-host finds the shipped DLL beside itself.
execute_process(COMMAND ${EMULATOR} "${pkg}/plchook-host.exe" exports
                WORKING_DIRECTORY "${pkg}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the shipped plchook-host failed on the shipped DLL (${rc}):\n${out}${err}")
endif()
message(STATUS "the shipped plchook-host loads the shipped DLL")

# ... and checks it with the stand-ins shipped beside it.
execute_process(COMMAND ${EMULATOR} "${pkg}/plchook-host.exe" conform --only callconv,editing
                WORKING_DIRECTORY "${pkg}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "pass  callconv")
  message(FATAL_ERROR "the shipped conform failed on the shipped DLL (${rc}):\n${out}${err}")
endif()
message(STATUS "the shipped conform checks the shipped DLL with the shipped stand-ins")

# The README's demo, typed as written into a Command Prompt in the package's folder: each line in a
# cmd of its own, with a %TEMP% of this run's. The lines that show findings give 1, all others 0.
string(FIND "${readme}" "\n## plchook-host\n" p)
string(SUBSTRING "${readme}" ${p} -1 demo)
string(FIND "${demo}" "```bat\n" p)
string(FIND "${demo}" "\n```\n" end)
if(p EQUAL -1 OR end LESS p)
  message(FATAL_ERROR "README.md has no ```bat block under \"plchook-host\"")
endif()
math(EXPR p "${p} + 7")
math(EXPR n "${end} - ${p}")
string(SUBSTRING "${demo}" ${p} ${n} demo)
file(MAKE_DIRECTORY "${WORK}/demo/temp")
# Line by line, not as a list: a line may end in a backslash.
string(APPEND demo "\n")
set(i 0)
while(1)
  string(FIND "${demo}" "\n" n)
  if(n EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${demo}" 0 ${n} line)
  math(EXPR n "${n} + 1")
  string(SUBSTRING "${demo}" ${n} -1 demo)
  if(line STREQUAL "")
    continue()
  endif()
  math(EXPR i "${i} + 1")
  if(line MATCHES "^plchook-host (check-pragma|lint) ")
    set(expected 1)
  else()
    set(expected 0)
  endif()
  file(WRITE "${WORK}/demo/${i}.bat"
       "@echo off\r\nset \"TEMP=%~dp0temp\"\r\nset \"TMP=%~dp0temp\"\r\n${line}\r\n")
  execute_process(COMMAND ${EMULATOR} cmd /c "..\\demo\\${i}.bat"
                  WORKING_DIRECTORY "${pkg}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc STREQUAL expected)
    message(FATAL_ERROR "the README's demo: `${line}` exits ${rc}, expected ${expected}:\n"
                        "${out}${err}")
  endif()
  message(STATUS "the README's demo: `${line}` exits ${rc}")
endwhile()
