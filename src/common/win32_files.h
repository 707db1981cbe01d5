#ifndef PLCHOOK_COMMON_WIN32_FILES_H
#define PLCHOOK_COMMON_WIN32_FILES_H

// Files, folders and handle counts for the tools and the tests. The DLL allocates nothing and
// does not use these.
#include <windows.h>

#include <string>

#include "win32_handles.h"

namespace plchook {

// Creates or replaces `path` holding exactly `content`; false when not all of it was written.
inline bool WriteWholeFile(const std::string& path, const std::string& content) {
  const FileHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return ::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written,
                     nullptr) &&
         written == content.size();
}

// The bytes of `path`; empty when it cannot be opened.
inline std::string ReadWholeFile(const std::string& path) {
  std::string content;
  const FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return content;
  char chunk[4096];
  DWORD got = 0;
  while (::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) {
    content.append(chunk, got);
  }
  return content;
}

// Removes `dir` with everything in it, read-only files too; what cannot be removed stays.
inline void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA found;
  const FindHandle search(::FindFirstFileA((dir + "\\*").c_str(), &found));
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

// The number of kernel handles this process holds, found by asking for each handle value in
// turn. Under Wine GetProcessHandleCount always answers 0, so a leak check built on it could never
// fail, and the system handle table is no way out: Wine's server crashes reading it while other
// processes start and end. Handle values are multiples of 4 given out lowest first, so a long run
// of free values means the rest are free too.
inline long CountProcessHandles() {
  constexpr ULONG_PTR kFreeRunThatEnds = 4096;
  long count = 0;
  ULONG_PTR freeRun = 0;
  for (ULONG_PTR value = 4; freeRun < kFreeRunThatEnds; value += 4) {
    DWORD flags = 0;
    if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
      ++count;
      freeRun = 0;
    } else {
      ++freeRun;
    }
  }
  return count;
}

}  // namespace plchook

#endif
