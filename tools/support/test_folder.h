#ifndef PLCHOOK_SUPPORT_TEST_FOLDER_H
#define PLCHOOK_SUPPORT_TEST_FOLDER_H

#include <windows.h>

#include <string>
#include <vector>

#include "support/steps.h"
#include "support/win32_files.h"
#include "win32_handles.h"

namespace plchook_test {

// The folder of the running test program, with a trailing backslash: where the DLL and the test
// doubles lie, and the first place the platform's searches for programs and libraries look.
inline std::string TestFolder() {
  char self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, n < MAX_PATH ? n : 0);
  return path.substr(0, path.find_last_of('\\') + 1);
}

// Sets the current directory for the scope, and puts the old one back.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& path) {
    char old[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, old);
    old_ = old;
    ::SetCurrentDirectoryA(path.c_str());
  }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;
  ~CurrentDirectory() { ::SetCurrentDirectoryA(old_.c_str()); }

 private:
  std::string old_;
};

// Sets an environment variable for the scope, and puts back what it was (or removes it);
// children started meanwhile inherit it.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value)
      : name_(name), old_(ReadEnvironment(name)) {
    ::SetEnvironmentVariableA(name, value.c_str());
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    ::SetEnvironmentVariableA(name_.c_str(), old_.empty() ? nullptr : old_.c_str());
  }

 private:
  std::string name_;
  std::string old_;
};

using plchook::ReadWholeFile;

// A message-only window of this thread whose messages go to `procedure`.
inline HWND CreateMessageWindow(const char* className, WNDPROC procedure) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = ::GetModuleHandleA(nullptr);
  windowClass.lpszClassName = className;
  ::RegisterClassA(&windowClass);
  return ::CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
}

}  // namespace plchook_test

#endif
