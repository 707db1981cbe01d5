#ifndef PLCHOOK_TESTS_SCRATCH_DIR_H
#define PLCHOOK_TESTS_SCRATCH_DIR_H

#include <windows.h>

#include <string>
#include <vector>

namespace plchook_test {

// A fresh folder under the temporary directory, removed with everything in it at scope exit.
// Paths use backslashes and end without one; Join adds it.
class ScratchDir {
 public:
  ScratchDir() {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    static unsigned counter = 0;
    for (;;) {
      path_ = std::string(temp) + "plchook-" + std::to_string(::GetCurrentProcessId()) + "-" +
              std::to_string(++counter);
      if (::CreateDirectoryA(path_.c_str(), nullptr)) break;
    }
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() { RemoveTree(path_); }

  const std::string& path() const { return path_; }
  std::string Join(const std::string& name) const { return path_ + "\\" + name; }

  // Creates `name` (relative) holding `content`.
  void WriteFile(const std::string& name, const std::string& content = "") const {
    HANDLE h = ::CreateFileA(Join(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    ::CloseHandle(h);
  }
  void MakeDir(const std::string& name) const { ::CreateDirectoryA(Join(name).c_str(), nullptr); }
  bool Exists(const std::string& name) const {
    return ::GetFileAttributesA(Join(name).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  // The names in the folder, unsorted, without "." and "..".
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = ::FindFirstFileA(Join("*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string name = found.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileA(h, &found));
    ::FindClose(h);
    return names;
  }

 private:
  static void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE h = ::FindFirstFileA((dir + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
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
      } while (::FindNextFileA(h, &found));
      ::FindClose(h);
    }
    ::RemoveDirectoryA(dir.c_str());
  }

  std::string path_;
};

}  // namespace plchook_test

#endif
