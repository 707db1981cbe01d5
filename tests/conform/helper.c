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

#ifdef CONFORM_HELPER_NEEDS_INNER
/* A library of the helper's own: the hook DLL's dependency's dependency. */
__declspec(dllimport) int32_t __cdecl ConformInnerAnswer(void);
__declspec(dllexport) int32_t __cdecl ConformHelperAnswer(void) { return ConformInnerAnswer(); }
#elif defined(CONFORM_HELPER_INNER)
__declspec(dllexport) int32_t __cdecl ConformInnerAnswer(void) { return 0; }
#else
__declspec(dllexport) int32_t __cdecl ConformHelperAnswer(void) { return 0; }
#endif
