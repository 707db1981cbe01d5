# unsigned_hash(OSSLSIGNCODE file work out): the SHA-256 of `file` with its Authenticode
# signature removed and its PE checksum zeroed, which is what signing changes besides appending
# the signature. A signed release's binary and the unsigned one it was made from have the same.
function(unsigned_hash osslsigncode file work out)
  get_filename_component(name "${file}" NAME)
  set(plain "${work}/${name}.unsigned")
  file(REMOVE "${plain}")
  execute_process(COMMAND ${osslsigncode} remove-signature -in "${file}" -out "${plain}"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    file(COPY_FILE "${file}" "${plain}")
  endif()
  file(READ "${plain}" bytes HEX)
  # e_lfanew at 0x3C, little-endian; the checksum 24 + 64 bytes after the PE signature.
  string(SUBSTRING "${bytes}" 120 8 lfanew)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" lfanew "${lfanew}")
  math(EXPR at "(0x${lfanew} + 88) * 2")
  string(SUBSTRING "${bytes}" 0 ${at} head)
  math(EXPR after "${at} + 8")
  string(SUBSTRING "${bytes}" ${after} -1 tail)
  string(SHA256 hash "${head}00000000${tail}")
  set(${out} "${hash}" PARENT_SCOPE)
endfunction()
