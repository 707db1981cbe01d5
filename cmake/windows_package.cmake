# What a build that ships Windows binaries needs (include() it): their PDBs, the tools that
# package them and the signing, when a certificate is given. Its scripts take the steps of
# cmake/release_steps.cmake.

# A shipped binary gets its PDB beside it, named in its CodeView record by file name only, as a
# debugger looks it up in its symbol path. Paths inside the PDB hang off one fixed folder instead
# of the build's, so that two builds of a commit give the same bytes.
function(plchook_ship_pdb target)
  target_link_options(${target} PRIVATE -Wl,--pdb= -Wl,-Xlink=-pdbaltpath:%_PDB%
                      -Wl,-Xlink=-pdbsourcepath:C:/plchook)
  set_property(TARGET ${target} APPEND PROPERTY ADDITIONAL_CLEAN_FILES
               $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.pdb)
endfunction()

set(PLCHOOK_OBJCOPY ${CMAKE_OBJCOPY} CACHE FILEPATH "The objcopy of the target's binaries")
find_program(PLCHOOK_ZIP NAMES zip REQUIRED)

# Authenticode signing of the shipped binaries, when a certificate is given; without one the
# archives are the same bytes on every machine.
set(PLCHOOK_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file with the code-signing key and certificate")
set(PLCHOOK_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the PKCS#12 file's password")
set(PLCHOOK_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamping server for the signatures")
set(sign_args "")
if(PLCHOOK_SIGN_PKCS12)
  if(NOT PLCHOOK_SIGN_PASSWORD_FILE)
    message(FATAL_ERROR "PLCHOOK_SIGN_PKCS12 needs PLCHOOK_SIGN_PASSWORD_FILE")
  endif()
  find_program(PLCHOOK_OSSLSIGNCODE osslsigncode REQUIRED)
  set(sign_args -DOSSLSIGNCODE=${PLCHOOK_OSSLSIGNCODE} -DSIGN_PKCS12=${PLCHOOK_SIGN_PKCS12}
                -DSIGN_PASSWORD_FILE=${PLCHOOK_SIGN_PASSWORD_FILE}
                -DSIGN_TIMESTAMP_URL=${PLCHOOK_SIGN_TIMESTAMP_URL})
endif()
