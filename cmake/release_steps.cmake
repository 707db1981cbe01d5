# The steps of a release archive that every Windows package takes (include() it in a script run
# with -P): the binaries the tests ran, stripped and (with SIGN_PKCS12, SIGN_PASSWORD_FILE,
# SIGN_TIMESTAMP_URL) signed, their PDBs beside, checksums, and ZIPs whose bytes depend on their
# inputs only: PE time stamps 0, every entry dated by the commit (or SOURCE_DATE_EPOCH), entries
# sorted, no extra attributes. Needs SOURCE, VERSION, OBJCOPY, ZIP and WORK (the archives' parent).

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

# The shipped binary is the tested one stripped of the runtime libraries' DWARF: its CodeView record
# stays and names the PDB by file name, which goes to `debug`. objcopy writes the build time into a
# PE header it rewrites unless told a date.
function(ship_binary binary stage debug)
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
endfunction()

# SHA256SUMS of the tree's files, in the format sha256sum -c reads.
function(write_sums tree)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/*")
  list(SORT files)
  set(sums "")
  foreach(f IN LISTS files)
    file(SHA256 "${tree}/${f}" hash)
    string(APPEND sums "${hash}  ${f}\n")
  endforeach()
  file(WRITE "${tree}/SHA256SUMS" "${sums}")
endfunction()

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
