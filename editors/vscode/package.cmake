cmake_minimum_required(VERSION 3.25)
# Makes the extension's .vsix OUTPUT, of VERSION, for the platform TARGET (linux-x64, win32-x64) in STAGE:
# the extension's files from SOURCE, the production packages of the npm tree TREE, the rules'
# documentation and PROGRAM, the plchook-lint it starts, packed by VSCE under NODE.
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/bin" "${STAGE}/docs" "${STAGE}/node_modules")
foreach(name extension.js server_launch.js README.md)
  file(COPY "${SOURCE}/editors/vscode/${name}" DESTINATION "${STAGE}")
endforeach()
# The project's version, set once.
file(READ "${SOURCE}/editors/vscode/package.json" manifest)
string(JSON manifest SET "${manifest}" version "\"${VERSION}\"")
file(WRITE "${STAGE}/package.json" "${manifest}")
file(COPY "${SOURCE}/LICENSE" DESTINATION "${STAGE}")
file(COPY "${SOURCE}/docs/lint.md" "${SOURCE}/docs/pragma.md" "${SOURCE}/docs/editors.md"
     DESTINATION "${STAGE}/docs")
file(COPY "${PROGRAM}" DESTINATION "${STAGE}/bin")
# What the client needs at run time, as npm resolved it (read from the tree, offline).
execute_process(COMMAND "${NPM}" ls --omit=dev --all --parseable WORKING_DIRECTORY "${TREE}"
                OUTPUT_VARIABLE folders RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "npm ls in ${TREE} failed: scripts/install-deps.sh installs the tree")
endif()
string(REPLACE "\n" ";" folders "${folders}")
foreach(folder IN LISTS folders)
  if(folder STREQUAL "")
    continue()
  endif()
  file(RELATIVE_PATH relative "${TREE}" "${folder}")
  if(relative MATCHES "^node_modules/")
    get_filename_component(parent "${STAGE}/${relative}" DIRECTORY)
    file(COPY "${folder}" DESTINATION "${parent}")
  endif()
endforeach()
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${NODE}" "${VSCE}" package --allow-missing-repository
                        --target "${TARGET}" --out "${OUTPUT}"
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT EXISTS "${OUTPUT}")
  message(FATAL_ERROR "vsce could not package the extension for ${TARGET}: ${output}")
endif()
