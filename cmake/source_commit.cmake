# Writes OUTPUT, a header naming VERSION and the source commit the build is made from: COMMIT
# when given (a build from an exported tree), else git's HEAD of SOURCE, with "-dirty" when the
# tree differs from it, else "unknown". Rewritten only when that changes, so an unchanged commit
# rebuilds nothing.
cmake_minimum_required(VERSION 3.25)

if(NOT COMMIT)
  set(COMMIT unknown)
  # Only SOURCE's own repository: a copy of the sources inside another checkout is not its commit.
  if(EXISTS "${SOURCE}/.git")
    execute_process(COMMAND git -C "${SOURCE}" rev-parse --verify HEAD
                    OUTPUT_VARIABLE head RESULT_VARIABLE rc ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(rc EQUAL 0 AND head MATCHES "^[0-9a-f]+$")
      set(COMMIT "${head}")
      execute_process(COMMAND git -C "${SOURCE}" status --porcelain
                      OUTPUT_VARIABLE changes RESULT_VARIABLE rc ERROR_QUIET)
      if(NOT rc EQUAL 0 OR NOT changes STREQUAL "")
        string(APPEND COMMIT "-dirty")
      endif()
    endif()
  endif()
endif()
if(NOT COMMIT MATCHES "^[0-9A-Za-z.-]+$")
  message(FATAL_ERROR "PLCHOOK_COMMIT must be a commit name, not \"${COMMIT}\"")
endif()

# One literal each: resource compilers do not join adjacent strings.
set(text "/* Generated at build time by cmake/source_commit.cmake. */\n"
         "#define PLCHOOK_COMMIT \"${COMMIT}\"\n"
         "#define PLCHOOK_VERSION_AND_COMMIT \"${VERSION} (commit ${COMMIT})\"\n")
string(JOIN "" text ${text})
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
