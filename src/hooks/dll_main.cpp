#include <windows.h>

// Loading does nothing: no hook needs another to have run first.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
