cmake_minimum_required(VERSION 3.25)
# Runs a real client against plchook-lint server (LINT, run by RUNNER when that is given, a
# '|'-separated command: Wine's for a Windows build): CLIENT=node runs the protocol tests under
# node --test with the npm packages in MODULES; CLIENT=neovim opens SOURCE's copy in WORK in
# headless Neovim. Either is passed over, with one line why, when what it needs is not installed.
include(${CMAKE_CURRENT_LIST_DIR}/../support/needs.cmake)
if(CLIENT STREQUAL "node")
  plchook_needs("${MODULES}/vscode-languageserver-protocol"
                "scripts/install-deps.sh installs the protocol tests' npm packages")
  plchook_needs("${LINT}" "its preset builds it")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PLCHOOK_LINT=${LINT} NODE_PATH=${MODULES}
                          "PLCHOOK_LINT_RUNNER=${RUNNER}"
                          ${NODE} --test ${CMAKE_CURRENT_LIST_DIR}/protocol.test.js
                  RESULT_VARIABLE status)
else()
  plchook_needs("${NVIM}" "scripts/install-deps.sh installs Debian's neovim")
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  file(COPY "${SOURCE}" DESTINATION "${WORK}")
  get_filename_component(name "${SOURCE}" NAME)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PLCHOOK_LINT=${LINT} PLCHOOK_SOURCE=${WORK}/${name}
                          HOME=${WORK} XDG_STATE_HOME=${WORK} XDG_DATA_HOME=${WORK}
                          ${NVIM} --headless --clean -u NONE -i NONE -n
                          -c "luafile ${CMAKE_CURRENT_LIST_DIR}/neovim.lua"
                  RESULT_VARIABLE status TIMEOUT 120)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CLIENT} against plchook-lint server: exit status ${status}")
endif()
