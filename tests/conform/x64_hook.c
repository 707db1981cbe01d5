/* A hook DLL built for x86-64, which the 32-bit host cannot load: its one hook, no runtime and no
   header, so that it builds with no x86-64 libraries at all. */
__declspec(dllexport) int HDllBeforeDownload(void) { return 1; }

int __stdcall X64HookEntry(void* instance, unsigned long reason, void* reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return 1;
}
