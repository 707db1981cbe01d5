// Stands in for "ParameterManager.dll". The tests copy one build of it to that name beside
// themselves before a call. ShowDialog does what PLCHOOK_FAKE_DIALOG says, a ';'-separated list:
//   store=TEXT   put TEXT in the result holder as a new BSTR (its bytes as they are)
//   return=N     the result (default 1)
// and leaves in PLCHOOK_FAKE_DIALOG_SAW the arguments it was given, what the holder held on entry,
// what it stored and the file it was loaded from:
// "text1=P;text2=P;holder=P;held=P;stored=P;self=PATH" with pointers as %p prints them.
// Built with PLCHOOK_FAKE_DIALOG_WITHOUT_ENTRY it has no ShowDialog at all.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/test_folder.h"

#ifndef PLCHOOK_FAKE_DIALOG_WITHOUT_ENTRY

// This library's own image, as the linker provides it.
extern "C" IMAGE_DOS_HEADER __ImageBase;

extern "C" __declspec(dllexport) int32_t
    __cdecl ShowDialog(char* text1, char* text2, BSTR* holder) {
  void* const held = holder != nullptr ? static_cast<void*>(*holder) : nullptr;
  void* stored = nullptr;
  int32_t result = 1;
  for (const std::string& step :
       plchook_test::SplitSteps(plchook_test::ReadEnvironment("PLCHOOK_FAKE_DIALOG"))) {
    if (step.rfind("store=", 0) == 0 && holder != nullptr) {
      const std::string text = step.substr(6);
      *holder = ::SysAllocStringByteLen(text.c_str(), static_cast<UINT>(text.size()));
      stored = *holder;
    } else if (step.rfind("return=", 0) == 0) {
      result = static_cast<int32_t>(std::strtol(step.c_str() + 7, nullptr, 0));
    }
  }
  char saw[160];
  std::snprintf(saw, sizeof saw, "text1=%p;text2=%p;holder=%p;held=%p;stored=%p",
                static_cast<void*>(text1), static_cast<void*>(text2), static_cast<void*>(holder),
                held, stored);
  char selfPath[MAX_PATH] = {};
  ::GetModuleFileNameA(reinterpret_cast<HMODULE>(&__ImageBase), selfPath, MAX_PATH);
  ::SetEnvironmentVariableA("PLCHOOK_FAKE_DIALOG_SAW",
                            (std::string(saw) + ";self=" + selfPath).c_str());
  return result;
}

#else

// Something else exported, so the library is a real one that merely lacks the entry point.
extern "C" __declspec(dllexport) int32_t __cdecl ShowDialogEx() { return 1; }

#endif
