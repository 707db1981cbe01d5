# Checks the release ZIPs as their reader gets them:
#  - exactly the expected files, under one folder named after the version;
#  - the DLL and plchook-host stripped, their version resources carrying the version, and each the very binary the tests ran: stripping that one
#    again and linking it to the shipped debug file gives the shipped bytes (so the debug link's
#    name and checksum match too);
#  - SHA256SUMS lists every file with its right hash;
#  - the README speaks of what is in the package, not of a build tree;
#  - the shipped plchook-host runs the shipped DLL, and its conform the shipped stand-ins.
# Run as: cmake -DZIP=... -DDEBUG_ZIP=... -DNAME=... -DVERSION=... -DDLL=... -DHOST=...
#              -DOBJCOPY=... -DOBJDUMP=... "-DEXAMPLES=a;b" "-DEMULATOR=..." -DWORK=...
#              -P check_package.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../support/pe_tools.cmake)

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
expect_files("${pkg}" README.md SHA256SUMS plchook.dll plchook-host.exe include/plchook.h
             include/plchook_hooks.hpp conform/notepad.exe conform/ParameterManager.dll
             ${EXAMPLES})
expect_files("${dbg}" SHA256SUMS plchook.dll.debug plchook-host.exe.debug)

foreach(tested "${DLL}" "${HOST}")
  get_filename_component(name "${tested}" NAME)
  run(headers ${OBJDUMP} -h "${pkg}/${name}")
  if(headers MATCHES "\\.debug_")
    message(FATAL_ERROR "${name} is shipped with debug sections")
  endif()
  if(NOT headers MATCHES "\\.gnu_debuglink")
    message(FATAL_ERROR "${name} is shipped without a debug link")
  endif()
  run(symbols ${OBJDUMP} -t "${pkg}/${name}")
  if(symbols MATCHES "\\[ *[0-9]+\\]")
    message(FATAL_ERROR "${name} is shipped with a symbol table")
  endif()
  run(headers ${OBJDUMP} -h "${dbg}/${name}.debug")
  if(NOT headers MATCHES "\\.debug_info")
    message(FATAL_ERROR "${name}.debug holds no debug information")
  endif()
  run(ignored ${CMAKE_COMMAND} -E chdir "${dbg}" ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
      ${OBJCOPY} --strip-all --add-gnu-debuglink=${name}.debug "${tested}" "${WORK}/${name}")
  file(SHA256 "${WORK}/${name}" again)
  file(SHA256 "${pkg}/${name}" shipped)
  if(NOT again STREQUAL shipped)
    message(FATAL_ERROR "the shipped ${name} is not the tested one stripped and linked to "
                        "${name}.debug")
  endif()
  # FileVersion and ProductVersion of the version resource, in its UTF-16 strings.
  string(REPLACE "." "\\." version_pattern "${VERSION}")
  file(STRINGS "${pkg}/${name}" versions ENCODING UTF-16LE REGEX "^${version_pattern}$")
  list(LENGTH versions count)
  if(count LESS 2)
    message(FATAL_ERROR "${name}'s version resource does not carry version ${VERSION}")
  endif()
  file(SIZE "${pkg}/${name}" size)
  message(STATUS "${name}: stripped (${size} bytes), the tested binary, linked to ${name}.debug")
endforeach()

foreach(tree "${pkg}" "${dbg}")
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/*")
  list(REMOVE_ITEM files SHA256SUMS)
  file(STRINGS "${tree}/SHA256SUMS" lines)
  set(listed "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9a-f]+)  (.+)$")
      message(FATAL_ERROR "SHA256SUMS line not in sha256sum's format: ${line}")
    endif()
    set(hash "${CMAKE_MATCH_1}")
    set(file "${CMAKE_MATCH_2}")
    file(SHA256 "${tree}/${file}" actual)
    if(NOT actual STREQUAL hash)
      message(FATAL_ERROR "SHA256SUMS gives ${file} a wrong hash")
    endif()
    list(APPEND listed "${file}")
  endforeach()
  list(SORT files)
  list(SORT listed)
  if(NOT files STREQUAL listed)
    message(FATAL_ERROR "SHA256SUMS lists ${listed}, the folder holds ${files}")
  endif()
endforeach()
message(STATUS "SHA256SUMS right in both archives")

file(READ "${pkg}/README.md" readme)
foreach(pattern "build/" "scripts/" "wine-run" "\\.sh[^a-z]" "/work/" "ctest" "--preset"
        "src/" "tests/" "docs/" "@[A-Z_]+@")
  if(readme MATCHES "${pattern}")
    message(FATAL_ERROR "README.md speaks of the build tree: ${CMAKE_MATCH_0}")
  endif()
endforeach()
if(NOT readme MATCHES "${VERSION}")
  message(FATAL_ERROR "README.md does not name version ${VERSION}")
endif()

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
