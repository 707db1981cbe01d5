# Makes the release ZIP and its debug ZIP from the built DLL and plchook-host (see release.cmake),
# signing both binaries when SIGN_PKCS12 (with SIGN_PASSWORD_FILE, SIGN_TIMESTAMP_URL) is given.
# The same inputs give the same bytes: PE time stamps 0, every entry dated by the commit (or
# SOURCE_DATE_EPOCH), entries sorted, no extra attributes.
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${err}")
  endif()
endfunction()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C "${SOURCE}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
# ZIP dates begin in 1980.
if(NOT epoch MATCHES "^[0-9]+$" OR epoch LESS 315532800)
  set(epoch 315532800)
endif()

set(stage "${WORK}/${NAME}")
set(debug "${WORK}/${NAME}-debug")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${stage}/include" "${debug}")

# The shipped binaries are the tested ones stripped of the runtime libraries' DWARF: their
# CodeView record stays and names the PDB by file name, which ships in the debug archive. objcopy
# writes the build time into a PE header it rewrites unless told a date.
foreach(binary "${DLL}" "${HOST}")
  get_filename_component(name "${binary}" NAME)
  get_filename_component(dir "${binary}" DIRECTORY)
  get_filename_component(base "${binary}" NAME_WLE)
  file(COPY_FILE "${dir}/${base}.pdb" "${debug}/${base}.pdb")
  run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
      ${OBJCOPY} --strip-all "${binary}" "${stage}/${name}")
  if(SIGN_PKCS12)
    # Authenticode, SHA-256, before the checksums are taken: SHA256SUMS is of the signed files.
    set(timestamp "")
    if(SIGN_TIMESTAMP_URL)
      set(timestamp -ts "${SIGN_TIMESTAMP_URL}")
    endif()
    run(${OSSLSIGNCODE} sign -pkcs12 "${SIGN_PKCS12}" -readpass "${SIGN_PASSWORD_FILE}"
        -h sha256 -n "plchook ${VERSION}" ${timestamp}
        -in "${stage}/${name}" -out "${stage}/${name}.signed")
    file(RENAME "${stage}/${name}.signed" "${stage}/${name}")
  endif()
  file(SIZE "${stage}/${name}" size)
  math(EXPR kib "(${size} + 1023) / 1024")
  message(STATUS "${name} as shipped: ${size} bytes (${kib} KiB)")
endforeach()

# The stand-ins plchook-host conform copies into each check's folder, from conform/ beside it.
file(MAKE_DIRECTORY "${stage}/conform")
foreach(standin IN LISTS STANDINS)
  get_filename_component(name "${standin}" NAME)
  run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
      ${OBJCOPY} --strip-all "${standin}" "${stage}/conform/${name}")
endforeach()

include("${SOURCE}/packaging/fields.cmake")
plchook_readme_fields("${SOURCE}/include/plchook.h")
file(READ "${SOURCE}/packaging/README.md" readme)
foreach(field IN LISTS PLCHOOK_README_FIELDS)
  if(NOT DEFINED ${field})
    message(FATAL_ERROR "packaging/README.md: nothing to fill in for @${field}@")
  endif()
  string(REPLACE "@${field}@" "${${field}}" readme "${readme}")
endforeach()
file(WRITE "${stage}/README.md" "${readme}")

# conform's page down to its mark: above it what an integrator needs, below it this repository's
# own tests of conform.
file(READ "${SOURCE}/docs/conform.md" conform)
string(FIND "${conform}" "<!-- The package's CONFORM.md ends here" cut)
if(cut EQUAL -1)
  message(FATAL_ERROR "docs/conform.md has lost the mark where the package's CONFORM.md ends")
endif()
string(SUBSTRING "${conform}" 0 ${cut} conform)
string(STRIP "${conform}" conform)
file(WRITE "${stage}/CONFORM.md" "${conform}\n")
foreach(tree "${stage}" "${debug}")
  file(COPY_FILE "${SOURCE}/LICENSE" "${tree}/LICENSE")
endforeach()
file(COPY_FILE "${SOURCE}/include/plchook.h" "${stage}/include/plchook.h")
file(COPY_FILE "${SOURCE}/include/plchook_hooks.hpp" "${stage}/include/plchook_hooks.hpp")
foreach(example IN LISTS EXAMPLES)
  get_filename_component(dir "${stage}/${example}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SOURCE}/${example}" "${stage}/${example}")
endforeach()

# SHA256SUMS in the format sha256sum -c reads; then both archives.
foreach(tree "${stage}" "${debug}")
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/*")
  list(SORT files)
  set(sums "")
  foreach(f IN LISTS files)
    file(SHA256 "${tree}/${f}" hash)
    string(APPEND sums "${hash}  ${f}\n")
  endforeach()
  file(WRITE "${tree}/SHA256SUMS" "${sums}")
endforeach()

function(archive tree zip)
  get_filename_component(top "${tree}" NAME)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${WORK}" "${tree}/*")
  list(SORT files)
  foreach(f IN LISTS files)
    if(f MATCHES "\\.(dll|exe)$")
      file(CHMOD "${WORK}/${f}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
           GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD "${WORK}/${f}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
    run(touch -d "@${epoch}" "${WORK}/${f}")
  endforeach()
  string(REPLACE ";" "\n" list "${files}")
  file(WRITE "${WORK}/${top}.list" "${list}\n")
  file(REMOVE "${zip}")
  # DOS times are local times: read in UTC, the date is the same everywhere.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -D -q "${zip}" -@
                  INPUT_FILE "${WORK}/${top}.list" WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "zip failed (${rc}) for ${zip}")
  endif()
endfunction()
archive("${stage}" "${RELEASE_ZIP}")
archive("${debug}" "${DEBUG_ZIP}")
