cmake_minimum_required(VERSION 3.25)
# The lint preset's extension for linux-x64 (BUILD): what VS Code installs from it holds the
# client, its packages, the rules' documentation and the very plchook-lint of that build, which
# answers as a server; the manifest names the platform and the project's VERSION.
include(${CMAKE_CURRENT_LIST_DIR}/../../../tests/support/needs.cmake)
set(vsix "${BUILD}/plchook-lint-${VERSION}-linux-x64.vsix")
plchook_needs("${vsix}" "cmake --preset lint && cmake --build --preset lint packages it")
file(REMOVE_RECURSE "${WORK}")
file(ARCHIVE_EXTRACT INPUT "${vsix}" DESTINATION "${WORK}")
foreach(file extension/extension.js extension/server_launch.js extension/package.json
             extension/docs/lint.md extension/node_modules/vscode-languageclient/node.js
             extension/node_modules/vscode-languageserver-protocol/node.js)
  if(NOT EXISTS "${WORK}/${file}")
    message(FATAL_ERROR "${vsix} holds no ${file}")
  endif()
endforeach()
if(EXISTS "${WORK}/extension/node_modules/@vscode/vsce")
  message(FATAL_ERROR "${vsix} holds the packaging tool, which only builds it")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/extension/bin/plchook-lint"
                        "${BUILD}/plchook-lint" RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "the bundled plchook-lint is not the lint preset's")
endif()
file(READ "${WORK}/extension.vsixmanifest" manifest)
if(NOT manifest MATCHES "Version=\"${VERSION}\"[^>]*TargetPlatform=\"linux-x64\"")
  message(FATAL_ERROR "the manifest names another version or platform:\n${manifest}")
endif()
file(READ "${WORK}/extension/package.json" package)
string(JSON main GET "${package}" main)
string(JSON encoding GET "${package}" contributes configurationDefaults "[iec-st]" files.encoding)
if(NOT main STREQUAL "./extension.js" OR NOT encoding STREQUAL "windows1252")
  message(FATAL_ERROR "the manifest starts ${main} and reads sources as ${encoding}")
endif()
# The bundled program runs where VS Code unpacks it and answers initialize.
set(request "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{\"capabilities\":{}}}")
string(LENGTH "${request}" length)
file(WRITE "${WORK}/input" "Content-Length: ${length}\r\n\r\n${request}")
execute_process(COMMAND "${WORK}/extension/bin/plchook-lint" server INPUT_FILE "${WORK}/input"
                OUTPUT_VARIABLE answer RESULT_VARIABLE status)
if(NOT answer MATCHES "\"serverInfo\":{\"name\":\"plchook-lint\"")
  message(FATAL_ERROR "the bundled plchook-lint did not answer initialize (${status}): ${answer}")
endif()
# The win32-x64 one, when the win64 preset's plchook-lint.exe was there to bundle.
set(windows "${BUILD}/plchook-lint-${VERSION}-win32-x64.vsix")
if(EXISTS "${windows}")
  file(REMOVE_RECURSE "${WORK}/win32-x64")
  file(ARCHIVE_EXTRACT INPUT "${windows}" DESTINATION "${WORK}/win32-x64")
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                          "${WORK}/win32-x64/extension/bin/plchook-lint.exe" "${WIN64_EXE}"
                  RESULT_VARIABLE different)
  file(READ "${WORK}/win32-x64/extension.vsixmanifest" manifest)
  if(different OR NOT manifest MATCHES "TargetPlatform=\"win32-x64\"")
    message(FATAL_ERROR "${windows} bundles another plchook-lint.exe than ${WIN64_EXE}, or names "
                        "another platform")
  endif()
endif()
