# plchook-lint.exe's release, a ZIP of its own beside the DLL's (the builds differ: 64-bit against
# 32-bit): the program the differential test runs, stripped (and signed, when a certificate is
# given), with its README and licence, and its PDB in a debug ZIP. Made by every win64 build.
include(${CMAKE_CURRENT_LIST_DIR}/windows_package.cmake)
plchook_ship_pdb(plchook-lint)

set(PLCHOOK_LINT_RELEASE_NAME plchook-lint-${PROJECT_VERSION}-win64)
set(PLCHOOK_LINT_RELEASE_ZIP ${CMAKE_BINARY_DIR}/${PLCHOOK_LINT_RELEASE_NAME}.zip)
set(PLCHOOK_LINT_DEBUG_ZIP ${CMAKE_BINARY_DIR}/${PLCHOOK_LINT_RELEASE_NAME}-debug.zip)
add_custom_command(
  OUTPUT ${PLCHOOK_LINT_RELEASE_ZIP} ${PLCHOOK_LINT_DEBUG_ZIP}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DNAME=${PLCHOOK_LINT_RELEASE_NAME}
    -DVERSION=${PROJECT_VERSION} -DLINT=$<TARGET_FILE:plchook-lint> -DOBJCOPY=${PLCHOOK_OBJCOPY}
    -DZIP=${PLCHOOK_ZIP} ${sign_args} -DWORK=${CMAKE_BINARY_DIR}/release
    -DRELEASE_ZIP=${PLCHOOK_LINT_RELEASE_ZIP} -DDEBUG_ZIP=${PLCHOOK_LINT_DEBUG_ZIP}
    -P ${PROJECT_SOURCE_DIR}/cmake/make_lint_release.cmake
  DEPENDS plchook-lint ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/cmake/make_lint_release.cmake
          ${PROJECT_SOURCE_DIR}/cmake/release_steps.cmake
          ${PROJECT_SOURCE_DIR}/packaging/plchook-lint-README.md
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Packaging ${PLCHOOK_LINT_RELEASE_NAME}"
  VERBATIM)
add_custom_target(lint_release ALL DEPENDS ${PLCHOOK_LINT_RELEASE_ZIP} ${PLCHOOK_LINT_DEBUG_ZIP})
