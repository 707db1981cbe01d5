#include "windows_files.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "text.h"
#include "win32_handles.h"

namespace plchook::windows_files {
namespace {

using plchook_host::ErrorText;
using plchook_host::Utf8ToWide;
using plchook_host::WideToUtf8;

// Larger files on a local fixed drive are mapped, as on Linux: no copy. A file mapped there
// cannot be cut short meanwhile (the system refuses to shorten a mapped file), so its bytes are
// the file's to the end.
constexpr ULONGLONG kMapFrom = 1 << 20;
// ReadFile and WriteFile take at most this many bytes a call.
constexpr DWORD kLargestCall = 1u << 30;

std::string NotReadable(DWORD error) {
  // Worded as on Linux, so that both report the same.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "no such file"
                                                                        : ErrorText(error);
}

// The rest of a handle's bytes, appended; false with the reason on a read error. A pipe's writer
// closing it is its end; so is a NUL of a stream (`stream`), which ends the text it may hold,
// unless the stream begins with a UTF-16 byte order mark.
bool ReadToEnd(HANDLE handle, std::string& bytes, std::string& reason, bool stream = false) {
  char buffer[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return true;
      reason = ErrorText(error);
      return false;
    }
    if (got == 0) return true;
    bytes.append(buffer, got);
    const bool utf16 = bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                             (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
    if (stream && !utf16 && bytes.find('\0', bytes.size() - got) != std::string::npos) return true;
  }
}

bool WriteAll(HANDLE handle, std::string_view bytes, std::string& reason) {
  while (!bytes.empty()) {
    const DWORD size =
        bytes.size() < kLargestCall ? static_cast<DWORD>(bytes.size()) : kLargestCall;
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), size, &written, nullptr) || written == 0) {
      reason = ErrorText(::GetLastError());
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// The absolute form of `path`, "\" only, "." and ".." resolved; empty when the system has none.
std::wstring FullPath(const std::wstring& path) {
  const DWORD room = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (room == 0) return {};
  std::wstring full(room, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), room, full.data(), nullptr);
  if (length == 0 || length >= room) return {};
  full.resize(length);
  return full;
}

// The path the system reaches the file of `handle` by, links resolved: "\\?\C:\..." or
// "\\?\UNC\server\share\..."; empty when it does not tell.
std::wstring FinalPath(HANDLE handle) {
  const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  const DWORD room = ::GetFinalPathNameByHandleW(handle, nullptr, 0, flags);
  if (room == 0) return {};
  std::wstring path(room, L'\0');
  const DWORD length = ::GetFinalPathNameByHandleW(handle, path.data(), room, flags);
  if (length == 0 || length >= room) return {};
  path.resize(length);
  return path;
}

bool Unmap(const char* data, std::size_t) {
  ::UnmapViewOfFile(data);
  return true;
}

}  // namespace

bool MapsFileOn(HANDLE file) {
  if (::GetFileType(file) != FILE_TYPE_DISK) return false;
  const std::wstring path = FinalPath(file);
  if (path.empty()) return false;
  std::wstring volume(path.size() + 1, L'\0');
  if (!::GetVolumePathNameW(path.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) {
    return false;
  }
  return ::GetDriveTypeW(volume.c_str()) == DRIVE_FIXED;
}

std::wstring WidePath(const std::string& path) {
  std::wstring wide = Utf8ToWide(path);
  // Below MAX_PATH less the room a folder keeps for a file's name, the plain form serves.
  if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const std::wstring full = FullPath(wide);  // as \\?\ wants it
  if (full.empty()) return wide;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool WindowsFiles::IsDirectory(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool WindowsFiles::List(const std::string& folder, lint::FolderListing& listing,
                        std::string& reason) {
  std::wstring pattern = WidePath(folder);
  if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  const plchook::FindHandle search(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                                      FindExSearchNameMatch, nullptr,
                                                      FIND_FIRST_EX_LARGE_FETCH));
  if (!search) {
    reason = ErrorText(::GetLastError());
    return false;
  }
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    // A linked folder and a junction are folders too, walked by the same rule as a link on Linux;
    // any folder that is a reparse point is asked where it leads (one that is no link leads to
    // itself).
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    (isFolder ? listing.folders : listing.files).push_back(WideToUtf8(name));
    if (isFolder && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      listing.linkedFolders.push_back(listing.folders.back());
    }
  } while (::FindNextFileW(search.get(), &found));
  const DWORD error = ::GetLastError();
  if (error != ERROR_NO_MORE_FILES) {
    reason = ErrorText(error);
    return false;
  }
  return true;
}

std::string WindowsFiles::Identity(const std::string& path) {
  // Opened through links and junctions: what they lead to; "-" is standard input.
  const plchook::FileHandle handle(
      ::CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (path == "-") {
    if (!::GetFileInformationByHandle(::GetStdHandle(STD_INPUT_HANDLE), &info)) return {};
  } else if (!handle || !::GetFileInformationByHandle(handle.get(), &info)) {
    return {};
  }
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) +
         ":" + std::to_string(info.nFileIndexLow);
}

bool WindowsFiles::Read(const std::string& path, lint::SourceText& content, std::string& reason) {
  if (path == "-") {
    return ReadToEnd(::GetStdHandle(STD_INPUT_HANDLE), content.Buffer(), reason, true);
  }
  const std::wstring wide = WidePath(path);
  {
    // A listing does not tell a pipe (Wine shows Unix ones) from a file, and opening one to read
    // could wait for ever; a handle that reads nothing tells.
    const plchook::FileHandle probe(::CreateFileW(
        wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (probe && ::GetFileType(probe.get()) != FILE_TYPE_DISK) {
      reason = lint::kNotRegularFile;
      return false;
    }
  }
  const plchook::FileHandle file(::CreateFileW(
      wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    const DWORD error = ::GetLastError();
    reason = IsDirectory(path) ? "it is a directory" : NotReadable(error);
    return false;
  }
  LARGE_INTEGER measured;
  if (!::GetFileSizeEx(file.get(), &measured)) {
    reason = ErrorText(::GetLastError());
    return false;
  }
  const ULONGLONG size = static_cast<ULONGLONG>(measured.QuadPart);
  if (size >= kMapFrom && size <= SIZE_MAX && MapsFileOn(file.get())) {
    const plchook::KernelHandle mapping(
        ::CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    plchook::MappedView view(mapping ? ::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0)
                                     : nullptr);
    if (view) {
      content.Map(static_cast<const char*>(view.release()), static_cast<std::size_t>(size), Unmap);
      return true;
    }
    // Not mappable (no room for it, say): read as a small one.
  }
  if (size > SIZE_MAX) {
    reason = ErrorText(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  char* room = content.Reserve(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < size) {
    const std::size_t left = static_cast<std::size_t>(size) - got;
    DWORD n = 0;
    if (!::ReadFile(file.get(), room + got,
                    left < kLargestCall ? static_cast<DWORD>(left) : kLargestCall, &n, nullptr)) {
      reason = ErrorText(::GetLastError());
      return false;
    }
    if (n == 0) break;  // shorter than it was: what there is
    got += n;
  }
  content.Fill(got);
  if (got < size) return true;
  // Grown since it was measured: the rest as it comes.
  std::string more;
  if (!ReadToEnd(file.get(), more, reason)) return false;
  if (more.empty()) return true;
  std::string whole(room, got);
  whole += more;
  content.Buffer().swap(whole);
  return true;
}

std::string WindowsFiles::Absolute(const std::string& path) {
  const std::wstring full = FullPath(Utf8ToWide(path));
  return full.empty() ? path : WideToUtf8(full);
}

std::string WindowsFiles::RealFolder(const std::string& path) {
  const plchook::FileHandle handle(
      ::CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  std::wstring real = handle ? FinalPath(handle.get()) : std::wstring();
  if (real.empty()) return {};
  if (real.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    real = L"\\\\" + real.substr(8);
  } else if (real.rfind(L"\\\\?\\", 0) == 0) {
    real.erase(0, 4);
  }
  // Names differing in letter case are one name to Windows: compared upper-cased.
  const int size = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, real.c_str(),
                                   static_cast<int>(real.size()), nullptr, 0, nullptr, nullptr, 0);
  if (size <= 0) return WideToUtf8(real);
  std::wstring upper(static_cast<std::size_t>(size), L'\0');
  ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, real.c_str(),
                  static_cast<int>(real.size()), upper.data(), size, nullptr, nullptr, 0);
  return WideToUtf8(upper);
}

bool WindowsFiles::Write(const std::string& path, std::string_view bytes, std::string& reason) {
  ReplacingFile file(path);
  return file.Write(bytes, reason) && file.Commit(reason);
}

bool WindowsFiles::CanWrite(const std::string& path, std::string& reason) {
  ReplacingFile file(path);
  return file.Write({}, reason);  // the file it made goes with it
}

struct ReplacingFile::Temporary {
  std::wstring path;
  plchook::FileHandle handle;
};

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)) {}

ReplacingFile::~ReplacingFile() {
  if (!temporary_) return;
  temporary_->handle.reset();
  ::DeleteFileW(temporary_->path.c_str());
}

bool ReplacingFile::Write(std::string_view bytes, std::string& reason) {
  if (failed_) return false;
  if (!temporary_) {
    // Beside the file, so that it replaces it within one volume; named by process and count, so
    // that two runs, or two files of one, never meet.
    static std::atomic<unsigned> made{0};
    auto temporary = std::make_unique<Temporary>();
    temporary->path = WidePath(path_ + ".plchook-" + std::to_string(::GetCurrentProcessId()) + "-" +
                               std::to_string(made++) + ".tmp");
    temporary->handle.reset(::CreateFileW(temporary->path.c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!temporary->handle) {
      reason = ErrorText(::GetLastError());
      failed_ = true;
      return false;
    }
    temporary_ = std::move(temporary);
  }
  if (!WriteAll(temporary_->handle.get(), bytes, reason)) {
    failed_ = true;
    return false;
  }
  return true;
}

bool ReplacingFile::Commit(std::string& reason) {
  if (!temporary_ && !Write({}, reason)) return false;  // an empty file is made all the same
  if (failed_) return false;
  if (!::FlushFileBuffers(temporary_->handle.get())) {
    reason = ErrorText(::GetLastError());
    return false;
  }
  temporary_->handle.reset();
  const std::wstring target = WidePath(path_);
  const bool replaced = ::ReplaceFileW(target.c_str(), temporary_->path.c_str(), nullptr,
                                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) ||
                        ::MoveFileExW(temporary_->path.c_str(), target.c_str(),
                                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!replaced) {
    reason = ErrorText(::GetLastError());
    return false;  // the destructor takes the new file away
  }
  temporary_.reset();
  return true;
}

bool WriteStandard(unsigned long which, std::string_view bytes, std::string& reason) {
  const HANDLE handle = ::GetStdHandle(which);
  DWORD mode = 0;
  if (!::GetConsoleMode(handle, &mode)) return WriteAll(handle, bytes, reason);
  // A console takes characters: the UTF-8 up to the last whole character now, its rest later.
  thread_local std::string pending;
  pending.append(bytes);
  std::size_t whole = pending.size();
  for (std::size_t back = 1; back <= 3 && back <= pending.size(); ++back) {
    const unsigned char c = static_cast<unsigned char>(pending[pending.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t needs = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (needs > back) whole = pending.size() - back;
    break;
  }
  const std::wstring wide = Utf8ToWide(std::string_view(pending).substr(0, whole));
  pending.erase(0, whole);
  for (std::size_t at = 0; at < wide.size();) {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 1 << 15));
    if (!::WriteConsoleW(handle, wide.data() + at, size, &written, nullptr) || written == 0) {
      reason = ErrorText(::GetLastError());
      return false;
    }
    at += written;
  }
  return true;
}

}  // namespace plchook::windows_files
