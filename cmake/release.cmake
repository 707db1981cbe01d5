# The release: the DLL and plchook-host the tests run, stripped, with the README for their reader,
# the header and the examples in one ZIP, and their debug information in a second one. Made by
# every build; the size of what ships is printed as a figure, not checked.

include(${CMAKE_CURRENT_LIST_DIR}/windows_package.cmake)
plchook_ship_pdb(plchook)
plchook_ship_pdb(plchook-host)

# The version resources carry the commit; windres's dependencies are not scanned.
set_source_files_properties(version.rc DIRECTORY ${PROJECT_SOURCE_DIR}/tools/plchook-host
                            PROPERTIES OBJECT_DEPENDS ${PLCHOOK_COMMIT_HEADER})

set(PLCHOOK_RELEASE_NAME plchook-${PROJECT_VERSION}-win32)
set(PLCHOOK_RELEASE_ZIP ${CMAKE_BINARY_DIR}/${PLCHOOK_RELEASE_NAME}.zip)
set(PLCHOOK_DEBUG_ZIP ${CMAKE_BINARY_DIR}/${PLCHOOK_RELEASE_NAME}-debug.zip)
file(GLOB_RECURSE PLCHOOK_EXAMPLES CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/examples/*)

# What make_release.cmake is given besides where to work, the archives and the signing; the
# signing test makes a signed release from the same. A list stays one argument by $<SEMICOLON>.
string(REPLACE ";" "$<SEMICOLON>" examples "${PLCHOOK_EXAMPLES}")
set(PLCHOOK_RELEASE_ARGS
    -DSOURCE=${PROJECT_SOURCE_DIR} -DNAME=${PLCHOOK_RELEASE_NAME} -DVERSION=${PROJECT_VERSION}
    -DDLL=$<TARGET_FILE:plchook> -DHOST=$<TARGET_FILE:plchook-host>
    -DSTANDINS=$<TARGET_FILE:plchook_conform_editor>$<SEMICOLON>$<TARGET_FILE:plchook_conform_dialog>
    -DOBJCOPY=${PLCHOOK_OBJCOPY} -DZIP=${PLCHOOK_ZIP} -DEXAMPLES=${examples})
add_custom_command(
  OUTPUT ${PLCHOOK_RELEASE_ZIP} ${PLCHOOK_DEBUG_ZIP}
  COMMAND ${CMAKE_COMMAND} ${PLCHOOK_RELEASE_ARGS} ${sign_args} -DWORK=${CMAKE_BINARY_DIR}/release
    -DRELEASE_ZIP=${PLCHOOK_RELEASE_ZIP} -DDEBUG_ZIP=${PLCHOOK_DEBUG_ZIP}
    -P ${PROJECT_SOURCE_DIR}/cmake/make_release.cmake
  DEPENDS plchook plchook-host plchook_conform_editor plchook_conform_dialog
          ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/cmake/make_release.cmake
          ${PROJECT_SOURCE_DIR}/packaging/README.md ${PROJECT_SOURCE_DIR}/packaging/fields.cmake
          ${PROJECT_SOURCE_DIR}/docs/conform.md include/plchook.h include/plchook_hooks.hpp
          ${PLCHOOK_EXAMPLES}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Packaging ${PLCHOOK_RELEASE_NAME}"
  VERBATIM)
add_custom_target(release ALL DEPENDS ${PLCHOOK_RELEASE_ZIP} ${PLCHOOK_DEBUG_ZIP})
