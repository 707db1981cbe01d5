/* Wine's msvcrt ctype.h, with the locale functions the MSVC headers have and libc++ names. */
#pragma once
#include_next <ctype.h>

#ifdef __cplusplus
extern "C" {
#endif
int __cdecl _islower_l(int, _locale_t);
int __cdecl _isupper_l(int, _locale_t);
int __cdecl _isxdigit_l(int, _locale_t);
int __cdecl _isdigit_l(int, _locale_t);
#ifdef __cplusplus
}
#endif
