# A test script's start, for what another preset's build or scripts/install-deps.sh makes
# (include() it, then plchook_needs(PATH WHAT) at the script's top level).

# Ends the script there, with one line the test's SKIP_REGULAR_EXPRESSION takes for a skip, when
# PATH is missing; WHAT says how to make it. scripts/test.sh builds every preset first and sets
# PLCHOOK_TESTS_NEED_ALL, so there a missing PATH fails the test instead of passing it over.
macro(plchook_needs path what)
  if(NOT EXISTS "${path}")
    if("$ENV{PLCHOOK_TESTS_NEED_ALL}")
      message(FATAL_ERROR "no ${path}: ${what}")
    endif()
    message("skipped: no ${path}: ${what}")
    return()
  endif()
endmacro()
