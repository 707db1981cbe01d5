/* A library of a hook DLL's own, installed beside it: conform must find it there, as the host
   does, though the DLL under test is loaded from a copy elsewhere. */
#include <stdint.h>
#include <windows.h>

BOOL WINAPI ConformHelperEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}

__declspec(dllexport) int32_t __cdecl ConformHelperAnswer(void) { return 0; }
