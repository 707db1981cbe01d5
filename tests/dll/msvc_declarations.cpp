// The decorated hooks as an MSVC-compiled host declares them. Compiled for i686-pc-windows-msvc,
// the object's symbols are the names the host passes to GetProcAddress.
struct ErrorDesc {
  int reserved;
};
struct HWND__;

int __cdecl HDllPostCompile(char*, int, ErrorDesc) { return 0; }
long __cdecl HDllParameterManagerHasOEMInput(char*, char*) { return 0; }
long __cdecl HDllParameterManagerOEMInput(HWND__*, unsigned long, char*, char*, char*, char*,
                                          char**) {
  return 0;
}
