#ifndef PLCHOOK_TESTS_SCRATCH_DIR_H
#define PLCHOOK_TESTS_SCRATCH_DIR_H

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "win32_handles.h"

namespace plchook_test {

// Test support fails loudly: a fixture that could not be made would let a test pass on nothing.
// GoogleTest reports the exception as the test's failure.
[[noreturn]] inline void FixtureFailed(const std::string& what) {
  throw std::runtime_error(what + " (error " + std::to_string(::GetLastError()) + ")");
}

// Creates or replaces the file `path` holding exactly `content`.
inline void WriteWholeFile(const std::string& path, const std::string& content = "") {
  const plchook::FileHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) FixtureFailed("cannot create " + path);
  DWORD written = 0;
  if (!::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written,
                   nullptr) ||
      written != content.size()) {
    FixtureFailed("cannot write " + path);
  }
}

// A fresh folder under the temporary directory, removed with everything in it at scope exit.
// Paths use backslashes and end without one; Join adds it.
class ScratchDir {
 public:
  ScratchDir() {
    char temp[MAX_PATH];
    static unsigned counter = 0;
    const DWORD n = ::GetTempPathA(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH) FixtureFailed("no temporary directory");
    for (;;) {
      path_ = std::string(temp) + "plchook-" + std::to_string(::GetCurrentProcessId()) + "-" +
              std::to_string(++counter);
      if (::CreateDirectoryA(path_.c_str(), nullptr)) break;
      if (::GetLastError() != ERROR_ALREADY_EXISTS) FixtureFailed("cannot create " + path_);
    }
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() { RemoveTree(path_); }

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
  static void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA found;
    const plchook::FindHandle search(::FindFirstFileA((dir + "\\*").c_str(), &found));
    if (search) {
      do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const std::string full = dir + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(full);
        } else {
          ::SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
          ::DeleteFileA(full.c_str());
        }
      } while (::FindNextFileA(search.get(), &found));
    }
    ::RemoveDirectoryA(dir.c_str());
  }

  std::string path_;
};

}  // namespace plchook_test

#endif
