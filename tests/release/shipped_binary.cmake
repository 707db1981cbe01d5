# The checks of a shipped Windows binary (include() it): stripped, the very binary the tests ran
# once stripped (and, with OSSLSIGNCODE, once its signature is taken off), its CodeView record
# naming its PDB in the debug archive by file name with that PDB's GUID and age, its version
# resource carrying VERSION, the commit and the licence; an archive's SHA256SUMS. Needs OBJDUMP, OBJCOPY, READOBJ, PDBUTIL,
# VERSION, WORK, and run() of pe_tools.cmake.

include(${CMAKE_CURRENT_LIST_DIR}/unsigned.cmake)

# `tested` the binary the tests ran; `pkg` and `dbg` the unpacked archives.
function(check_shipped tested pkg dbg)
  get_filename_component(name "${tested}" NAME)
  get_filename_component(base "${tested}" NAME_WLE)
  run(headers ${OBJDUMP} -h "${pkg}/${name}")
  if(headers MATCHES "\\.debug_|\\.gnu_debuglink")
    message(FATAL_ERROR "${name} is shipped with DWARF debug sections or a debug link")
  endif()
  run(symbols ${OBJDUMP} -t "${pkg}/${name}")
  if(symbols MATCHES "\\[ *[0-9]+\\]")
    message(FATAL_ERROR "${name} is shipped with a symbol table")
  endif()
  run(ignored ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
      ${OBJCOPY} --strip-all "${tested}" "${WORK}/${name}")
  if(OSSLSIGNCODE)
    # A signed release: the same once the signature is taken off again.
    unsigned_hash(${OSSLSIGNCODE} "${WORK}/${name}" "${WORK}" again)
    unsigned_hash(${OSSLSIGNCODE} "${pkg}/${name}" "${WORK}" shipped)
  else()
    file(SHA256 "${WORK}/${name}" again)
    file(SHA256 "${pkg}/${name}" shipped)
  endif()
  if(NOT again STREQUAL shipped)
    message(FATAL_ERROR "the shipped ${name} is not the tested one stripped")
  endif()

  # The binary's CodeView record against the PDB: a debugger takes the PDB only if both match.
  run(record ${READOBJ} --coff-debug-directory "${pkg}/${name}")
  if(NOT record MATCHES "Type: CodeView[^}]*PDBGUID: \\(([0-9A-F ]+)\\)\n *PDBAge: ([0-9]+)\n *PDBFileName: ([^\n]*)\n")
    message(FATAL_ERROR "${name} has no CodeView record:\n${record}")
  endif()
  string(REPLACE " " "" guid "${CMAKE_MATCH_1}")
  set(age "${CMAKE_MATCH_2}")
  if(NOT CMAKE_MATCH_3 STREQUAL "${base}.pdb")
    message(FATAL_ERROR "${name} names its PDB as \"${CMAKE_MATCH_3}\", not ${base}.pdb")
  endif()
  run(summary ${PDBUTIL} dump -summary "${dbg}/${base}.pdb")
  if(NOT summary MATCHES "Age: ([0-9]+)\n *GUID: {([0-9A-F]+)-([0-9A-F]+)-([0-9A-F]+)-([0-9A-F]+)-([0-9A-F]+)}")
    message(FATAL_ERROR "${base}.pdb has no GUID and age:\n${summary}")
  endif()
  # The GUID's first three fields are little-endian in the record.
  set(pdb_age "${CMAKE_MATCH_1}")
  set(fields "${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}" "${CMAKE_MATCH_4}")
  set(tail "${CMAKE_MATCH_5}${CMAKE_MATCH_6}")
  set(pdb_guid "")
  foreach(field IN LISTS fields)
    string(REGEX MATCHALL ".." bytes "${field}")
    list(REVERSE bytes)
    string(JOIN "" field ${bytes})
    string(APPEND pdb_guid "${field}")
  endforeach()
  string(APPEND pdb_guid "${tail}")
  if(NOT guid STREQUAL pdb_guid OR NOT age STREQUAL pdb_age)
    message(FATAL_ERROR "${name} asks for PDB ${guid} age ${age}, ${base}.pdb is ${pdb_guid} "
                        "age ${pdb_age}")
  endif()

  # FileVersion, ProductVersion with the commit, and the licence, in the resource's UTF-16.
  string(REPLACE "." "\\." version_pattern "${VERSION}")
  file(STRINGS "${pkg}/${name}" versions ENCODING UTF-16LE REGEX "^${version_pattern}$")
  file(STRINGS "${pkg}/${name}" products ENCODING UTF-16LE
       REGEX "^${version_pattern} \\(commit ([0-9a-f]+(-dirty)?|unknown)\\)$")
  file(STRINGS "${pkg}/${name}" copyright ENCODING UTF-16LE REGEX "MIT License")
  if(NOT versions OR NOT products OR NOT copyright)
    message(FATAL_ERROR "${name}'s version resource lacks version ${VERSION}, its commit beside "
                        "the version, or the licence: ${versions} ${products} ${copyright}")
  endif()
  file(SIZE "${pkg}/${name}" size)
  message(STATUS "${name}: stripped (${size} bytes), the tested binary, ${base}.pdb matches; "
                 "${products}")
endfunction()

# The tree's SHA256SUMS lists every other file of it, each with its right hash.
function(check_sums tree)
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
endfunction()
