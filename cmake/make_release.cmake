# Makes the release ZIP and its debug ZIP from the built DLL and plchook-host (see release.cmake),
# signing both binaries when SIGN_PKCS12 (with SIGN_PASSWORD_FILE, SIGN_TIMESTAMP_URL) is given,
# by the steps of release_steps.cmake: the same inputs give the same bytes.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/release_steps.cmake)

set(stage "${WORK}/${NAME}")
set(debug "${WORK}/${NAME}-debug")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${stage}/include" "${debug}")

foreach(binary "${DLL}" "${HOST}")
  ship_binary("${binary}" "${stage}" "${debug}")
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

# SHA256SUMS, then both archives.
foreach(tree "${stage}" "${debug}")
  write_sums("${tree}")
endforeach()
archive("${stage}" "${RELEASE_ZIP}")
archive("${debug}" "${DEBUG_ZIP}")
