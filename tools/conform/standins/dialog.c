/* The dialog library conform provides: copied as ParameterManager.dll into each check's folder.
   ShowDialog accepts at once, storing PLCHOOK_CONFORM_DIALOG_TEXT as a new BSTR. Built without the
   C runtime, so that loading and unloading it on every call leaves nothing behind that a handle
   count would blame on the DLL under test. */
#include <windows.h>

BOOL WINAPI PlchookConformDialogEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}

__declspec(dllexport) int __cdecl ShowDialog(char* text1, char* text2, BSTR* holder) {
  char text[1024];
  DWORD n = GetEnvironmentVariableA("PLCHOOK_CONFORM_DIALOG_TEXT", text, sizeof text);
  (void)text1;
  (void)text2;
  if (n >= sizeof text) n = 0;
  if (holder != NULL) *holder = SysAllocStringByteLen(text, (UINT)n);
  return 1;
}
