# Makes plchook-lint.exe's ZIP and its debug ZIP (see lint_release.cmake) by the steps of
# release_steps.cmake: the same inputs give the same bytes.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/release_steps.cmake)

set(stage "${WORK}/${NAME}")
set(debug "${WORK}/${NAME}-debug")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${stage}" "${debug}")
ship_binary("${LINT}" "${stage}" "${debug}")
file(READ "${SOURCE}/packaging/plchook-lint-README.md" readme)
string(REPLACE "@VERSION@" "${VERSION}" readme "${readme}")
file(WRITE "${stage}/README.md" "${readme}")
foreach(tree "${stage}" "${debug}")
  file(COPY_FILE "${SOURCE}/LICENSE" "${tree}/LICENSE")
  write_sums("${tree}")
endforeach()
archive("${stage}" "${RELEASE_ZIP}")
archive("${debug}" "${DEBUG_ZIP}")
