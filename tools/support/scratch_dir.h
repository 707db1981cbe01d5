#ifndef PLCHOOK_SUPPORT_SCRATCH_DIR_H
#define PLCHOOK_SUPPORT_SCRATCH_DIR_H

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/win32_files.h"
#include "win32_handles.h"

namespace plchook_test {

// Test support fails loudly: a fixture that could not be made would let a test pass on nothing.
// GoogleTest reports the exception as the test's failure.
[[noreturn]] inline void FixtureFailed(const std::string& what) {
  throw std::runtime_error(what + " (error " + std::to_string(::GetLastError()) + ")");
}

// Creates or replaces the file `path` holding exactly `content`, or fails the test.
inline void WriteWholeFile(const std::string& path, const std::string& content = "") {
  if (!plchook::WriteWholeFile(path, content)) FixtureFailed("cannot write " + path);
}

// A fresh folder under the temporary directory, removed with everything in it at scope exit.
// Paths use backslashes and end without one; Join adds it.
class ScratchDir {
 public:
  ScratchDir() {
    const std::wstring temp = plchook::TemporaryFolder();
    if (temp.empty()) FixtureFailed("no temporary directory");
    const std::wstring path = plchook::CreateFreshFolder(
        temp, L"plchook-" + std::to_wstring(::GetCurrentProcessId()) + L"-");
    if (path.empty()) FixtureFailed("cannot create a folder in " + plchook::WidePathToAnsi(temp));
    path_ = plchook::WidePathToAnsi(path);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() { plchook::RemoveTree(path_); }

  const std::string& path() const { return path_; }
  std::string Join(const std::string& name) const { return path_ + "\\" + name; }

  // Creates `name` (relative) holding `content`.
  void WriteFile(const std::string& name, const std::string& content = "") const {
    WriteWholeFile(Join(name), content);
  }
  void MakeDir(const std::string& name) const {
    if (!::CreateDirectoryA(Join(name).c_str(), nullptr)) FixtureFailed("cannot create " + name);
  }
  bool Exists(const std::string& name) const {
    return ::GetFileAttributesA(Join(name).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  // The names in the folder, unsorted, without "." and "..".
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const plchook::FindHandle search(::FindFirstFileA(Join("*").c_str(), &found));
    if (!search) return names;
    do {
      const std::string name = found.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileA(search.get(), &found));
    return names;
  }

 private:
  std::string path_;
};

}  // namespace plchook_test

#endif
