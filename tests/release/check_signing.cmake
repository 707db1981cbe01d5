# Makes the release with a throwaway self-signed code-signing certificate, as a build configured
# with PLCHOOK_SIGN_PKCS12 and PLCHOOK_SIGN_PASSWORD_FILE does, and checks that both shipped
# binaries carry an Authenticode SHA-256 signature osslsigncode verifies against that
# certificate, that SHA256SUMS is of the signed files, and that each is the tested binary stripped
# with a signature added. The unsigned DLL must fail the same
# verification, so that passing it means something.
# Run as: cmake <release.cmake's PLCHOOK_RELEASE_ARGS> -DOSSLSIGNCODE=... -DOPENSSL=... -DWORK=...
#              -P check_signing.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../support/pe_tools.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/unsigned.cmake)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/unpacked")
file(WRITE "${WORK}/password" "throwaway password\n")
run(ignored ${OPENSSL} req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=plchook test signing"
    -addext "extendedKeyUsage=codeSigning" -keyout "${WORK}/key.pem" -out "${WORK}/cert.pem")
run(ignored ${OPENSSL} pkcs12 -export -inkey "${WORK}/key.pem" -in "${WORK}/cert.pem"
    -passout "file:${WORK}/password" -out "${WORK}/signing.p12")

# Not through run(): its argument list would split the lists.
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DNAME=${NAME} -DVERSION=${VERSION}
                -DDLL=${DLL} -DHOST=${HOST} "-DSTANDINS=${STANDINS}" -DOBJCOPY=${OBJCOPY}
                -DZIP=${ZIP} "-DEXAMPLES=${EXAMPLES}" -DOSSLSIGNCODE=${OSSLSIGNCODE}
                -DSIGN_PKCS12=${WORK}/signing.p12 -DSIGN_PASSWORD_FILE=${WORK}/password
                -DWORK=${WORK}/release -DRELEASE_ZIP=${WORK}/signed.zip
                -DDEBUG_ZIP=${WORK}/signed-debug.zip -P ${SOURCE}/cmake/make_release.cmake
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the signed release failed (${rc}):\n${out}${err}")
endif()
run(ignored ${CMAKE_COMMAND} -E chdir "${WORK}/unpacked" ${CMAKE_COMMAND} -E tar xf
    "${WORK}/signed.zip")
set(pkg "${WORK}/unpacked/${NAME}")

file(STRINGS "${pkg}/SHA256SUMS" sums)
foreach(name plchook.dll plchook-host.exe)
  execute_process(COMMAND ${OSSLSIGNCODE} verify -CAfile "${WORK}/cert.pem" -in "${pkg}/${name}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "Signature verification: ok"
     OR NOT out MATCHES "Message digest algorithm *: SHA256")
    message(FATAL_ERROR "the signed ${name} does not verify as SHA-256 (${rc}):\n${out}${err}")
  endif()
  file(SHA256 "${pkg}/${name}" hash)
  if(NOT "${hash}  ${name}" IN_LIST sums)
    message(FATAL_ERROR "SHA256SUMS does not give the signed ${name}'s hash ${hash}")
  endif()
  # Signing adds the signature and nothing else: unsigned again, it is the tested binary stripped.
  get_filename_component(base "${name}" NAME_WLE)
  if(name STREQUAL "plchook.dll")
    set(tested "${DLL}")
  else()
    set(tested "${HOST}")
  endif()
  run(ignored ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
      ${OBJCOPY} --strip-all "${tested}" "${WORK}/${name}")
  unsigned_hash(${OSSLSIGNCODE} "${pkg}/${name}" "${WORK}/unpacked" signed)
  unsigned_hash(${OSSLSIGNCODE} "${WORK}/${name}" "${WORK}" plain)
  if(NOT signed STREQUAL plain)
    message(FATAL_ERROR "the signed ${name} is not the tested one stripped, signed")
  endif()
  message(STATUS "${name}: Authenticode SHA-256 signature verifies, SHA256SUMS has its hash, "
                 "the tested binary stripped and signed")
endforeach()

execute_process(COMMAND ${OSSLSIGNCODE} verify -CAfile "${WORK}/cert.pem" -in "${DLL}"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "osslsigncode verifies the unsigned ${DLL}")
endif()
