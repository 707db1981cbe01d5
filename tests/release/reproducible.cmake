# Builds the DLL, plchook-host and the release archives from two copies of the sources in two
# differently named folders at different depths, and requires byte-identical results, PDBs
# included, with neither folder's path anywhere in a binary or a debug file.
# Run as: cmake -DSOURCE=... -DWORK=... -DGENERATOR=... -DBUILD_TYPE=... -DNAME=...
#              -P reproducible.cmake
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

set(clones "${WORK}/clone-one/plchook" "${WORK}/clone-two/deeper/plchook-copy")
file(REMOVE_RECURSE "${WORK}")
foreach(clone IN LISTS clones)
  file(MAKE_DIRECTORY "${clone}")
  foreach(part CMakeLists.txt LICENSE cmake src include tools packaging docs examples)
    file(COPY "${SOURCE}/${part}" DESTINATION "${clone}")
  endforeach()
  # As a developer builds: the build tree inside the sources.
  run(${CMAKE_COMMAND} -S "${clone}" -B "${clone}/build/win32" -G "${GENERATOR}"
      --toolchain "${clone}/cmake/i686-w64-mingw32.cmake" -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
      -DBUILD_TESTING=OFF -DPLCHOOK_COMMIT=0123456789abcdef0123456789abcdef01234567)
  run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=1700000000
      ${CMAKE_COMMAND} --build "${clone}/build/win32" --target release)
endforeach()

list(GET clones 0 one)
list(GET clones 1 two)
set(outputs plchook.dll plchook-host.exe plchook.pdb plchook-host.pdb ${NAME}.zip ${NAME}-debug.zip)
foreach(output IN LISTS outputs)
  file(SHA256 "${one}/build/win32/${output}" a)
  file(SHA256 "${two}/build/win32/${output}" b)
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "${output} differs between the two clones")
  endif()
  foreach(marker clone-one clone-two)
    file(STRINGS "${one}/build/win32/${output}" hits REGEX "${marker}")
    file(STRINGS "${two}/build/win32/${output}" more REGEX "${marker}")
    if(hits OR more)
      message(FATAL_ERROR "${output} names the folder it was built in: ${hits}${more}")
    endif()
  endforeach()
  message(STATUS "${output}: identical (${a}), no build folder in it")
endforeach()
