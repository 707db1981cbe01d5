/* Wine's msvcrt time.h, with the struct timespec of the C11 headers MSVC has and libc++ names. */
#pragma once
#include_next <time.h>

#ifndef _TIMESPEC_DEFINED
#define _TIMESPEC_DEFINED
struct timespec {
  time_t tv_sec;
  long tv_nsec;
};
#endif
