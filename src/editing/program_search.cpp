#include "program_search.h"

#include <windows.h>

#include <string_view>

#include "bounded_text.h"

namespace plchook::editing {
namespace {

// The most an environment variable holds, with its NUL.
constexpr DWORD kEnvironmentValueSize = 32767;

bool IsSeparator(char c) noexcept { return c == '\\' || c == '/'; }

// The position after the last separator of `path`, 0 when it has none. A trail byte of a
// double-byte character may equal '\\'; it is not a separator.
std::size_t AfterLastSeparator(std::string_view path) noexcept {
  std::size_t after = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (::IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
      ++i;
    } else if (IsSeparator(path[i])) {
      after = i + 1;
    }
  }
  return after;
}

// "C:\..." or "\\server\...". "\tools" and "C:tools" depend on the current drive or on its
// current directory, so they count as relative too.
bool IsAbsolute(std::string_view folder) noexcept {
  if (folder.size() >= 2 && IsSeparator(folder[0]) && IsSeparator(folder[1])) return true;
  if (folder.size() < 3 || folder[1] != ':' || !IsSeparator(folder[2])) return false;
  const char drive = folder[0];
  return (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
}

bool FoundIn(std::string_view folder, const char* name, char (&fullPath)[kFoundPathSize]) noexcept {
  if (folder.empty()) return false;
  const bool separated = AfterLastSeparator(folder) == folder.size();
  if (!ComposeBounded(fullPath, {folder, separated ? "" : "\\", name})) return false;
  const DWORD attributes = ::GetFileAttributesA(fullPath);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A folder a system call wrote into `buffer`: its length when it fitted, 0 when not.
std::string_view Written(const char* buffer, DWORD length, DWORD capacity) noexcept {
  return length > 0 && length < capacity ? std::string_view(buffer, length) : std::string_view();
}

}  // namespace

bool FindOutsideCurrentDirectory(const char* name, char (&fullPath)[kFoundPathSize]) noexcept {
  char folder[kFoundPathSize];
  const std::string_view executable =
      Written(folder, ::GetModuleFileNameA(nullptr, folder, sizeof folder), sizeof folder);
  if (FoundIn(Slice(executable, 0, AfterLastSeparator(executable)), name, fullPath)) return true;
  if (FoundIn(Written(folder, ::GetSystemDirectoryA(folder, sizeof folder), sizeof folder), name,
              fullPath)) {
    return true;
  }
  if (FoundIn(Written(folder, ::GetWindowsDirectoryA(folder, sizeof folder), sizeof folder), name,
              fullPath)) {
    return true;
  }

  char path[kEnvironmentValueSize];
  std::string_view rest =
      Written(path, ::GetEnvironmentVariableA("PATH", path, sizeof path), sizeof path);
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string_view entry = Slice(rest, 0, end);
    rest = end == std::string_view::npos ? std::string_view() : Slice(rest, end + 1);
    if (IsAbsolute(entry) && FoundIn(entry, name, fullPath)) return true;
  }
  fullPath[0] = '\0';
  return false;
}

}  // namespace plchook::editing
