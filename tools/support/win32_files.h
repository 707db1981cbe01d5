#ifndef PLCHOOK_SUPPORT_WIN32_FILES_H
#define PLCHOOK_SUPPORT_WIN32_FILES_H

// Files and folders for the tests and conform. The DLL allocates nothing and does not use these.
// The narrow forms take paths in the ANSI code page, as the hooks do; the wide ones any path.
#include <windows.h>

#include <string>

#include "win32_handles.h"

namespace plchook {

// All of `content` into `file`, opened for writing; false when not all of it was written.
inline bool WriteAll(const FileHandle& file, const std::string& content) {
  DWORD written = 0;
  return file &&
         ::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written,
                     nullptr) &&
         written == content.size();
}

// Creates or replaces `path` holding exactly `content`; false when not all of it was written.
inline bool WriteWholeFile(const std::wstring& path, const std::string& content) {
  return WriteAll(
      FileHandle(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)),
      content);
}

inline bool WriteWholeFile(const std::string& path, const std::string& content) {
  return WriteAll(
      FileHandle(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)),
      content);
}

// The bytes of an open file from where it stands.
inline std::string ReadRest(const FileHandle& file) {
  std::string content;
  char chunk[4096];
  DWORD got = 0;
  while (::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) {
    content.append(chunk, got);
  }
  return content;
}

// The bytes of `path`; empty when it cannot be opened.
inline std::string ReadWholeFile(const std::wstring& path) {
  const FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  return file ? ReadRest(file) : std::string();
}

inline std::string ReadWholeFile(const std::string& path) {
  const FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  return file ? ReadRest(file) : std::string();
}

// Removes `dir` with everything in it, read-only files too; what cannot be removed stays.
inline void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW found;
  const FindHandle search(::FindFirstFileW((dir + L"\\*").c_str(), &found));
  if (search) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring full = dir + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        ::SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(full.c_str());
      }
    } while (::FindNextFileW(search.get(), &found));
  }
  ::RemoveDirectoryW(dir.c_str());
}

// The ANSI path as the wide APIs take it.
inline std::wstring AnsiPathToWide(const std::string& path) {
  const int n =
      ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &wide[0], n);
  }
  return wide;
}

inline std::string WidePathToAnsi(const std::wstring& path) {
  const int n = ::WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    ::WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &ansi[0], n,
                          nullptr, nullptr);
  }
  return ansi;
}

inline void RemoveTree(const std::string& dir) { RemoveTree(AnsiPathToWide(dir)); }

// A text some API writes into a buffer of the size it asks for: `get(buffer, size)` answers the
// length written, or the size needed when the buffer is too small (as GetTempPath and
// GetCurrentDirectory do); empty when it fails.
template <class Get>
std::wstring SizedText(Get&& get) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = get(&text[0], static_cast<DWORD>(text.size()));
    if (n == 0) return std::wstring();
    if (n < text.size()) {
      text.resize(n);
      return text;
    }
    text.resize(n + 1);
  }
}

// The program's (null) or a module's file, however long its path.
inline std::wstring ModulePath(HMODULE module = nullptr) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return std::wstring();
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

inline std::wstring TemporaryFolder() {
  return SizedText([](wchar_t* buffer, DWORD size) { return ::GetTempPathW(size, buffer); });
}

inline std::wstring CurrentFolder() {
  return SizedText(
      [](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); });
}

// Makes a folder `parent` + `prefix` + a number no folder there has yet, and returns its path;
// empty, with the error left for GetLastError, when it cannot.
inline std::wstring CreateFreshFolder(const std::wstring& parent, const std::wstring& prefix) {
  static unsigned counter = 0;
  for (;;) {
    const std::wstring path = parent + prefix + std::to_wstring(++counter);
    if (::CreateDirectoryW(path.c_str(), nullptr)) return path;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return std::wstring();
  }
}

}  // namespace plchook

#endif
