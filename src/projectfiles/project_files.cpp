#include "project_files.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "bounded_text.h"
#include "plchook.h"
#include "win32_handles.h"

namespace plchook::projectfiles {
namespace {

constexpr std::size_t kPathSize = PLCHOOK_PATH_SIZE;
constexpr std::string_view kEciPattern = "*.ECI";

// The last project path OpenProject accepted; empty before the first. Hooks run one at a time on
// the host's thread, so there is no locking.
char projectPath[kPathSize] = {};
// Set when OpenProject was given a path that does not fit: then there is no project to search
// beside, which must not be mistaken for "never opened" (that searches the current directory).
bool projectPathRejected = false;

// The parts of a path this library uses, split as the C runtime's _splitpath does: the directory
// is drive plus everything up to the last separator, the stem runs from there to the last dot.
struct PathParts {
  std::string_view directory;
  std::string_view stem;
  std::string_view name;  // stem and extension
};

PathParts SplitPath(std::string_view path) noexcept {
  std::size_t nameStart = 0;
  if (path.size() >= 2 && path[1] == ':') nameStart = 2;
  std::size_t lastDot = std::string_view::npos;
  for (std::size_t i = nameStart; i < path.size(); ++i) {
    const char c = path[i];
    // A trail byte of a double-byte character may equal '\\'; it is not a separator.
    if (::IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') {
      nameStart = i + 1;
      lastDot = std::string_view::npos;
    } else if (c == '.') {
      lastDot = i;
    }
  }
  const std::size_t stemEnd = lastDot == std::string_view::npos ? path.size() : lastDot;
  return {Slice(path, 0, nameStart), Slice(path, nameStart, stemEnd - nameStart),
          Slice(path, nameStart)};
}

// The wildcard search also matches through short names and yields directories: "x.ECIX" can come
// back for "*.ECI". Only a file whose own name ends in ".ECI", in any case, is an ECI file.
bool IsEciFile(const WIN32_FIND_DATAA& found) noexcept {
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  const std::size_t length = ::strnlen(found.cFileName, sizeof found.cFileName);
  if (length < 4 || length == sizeof found.cFileName) return false;
  const char* ext = found.cFileName + length - 4;
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  return ext[0] == '.' && upper(ext[1]) == 'E' && upper(ext[2]) == 'C' && upper(ext[3]) == 'I';
}

// Whether `found` is the file `name` names, by the platform's rule for file names: each character
// compared after upper-casing it alone, the same in every locale. A linguistic comparison would
// equate names that are different files.
bool IsNamed(const WIN32_FIND_DATAA& found, std::string_view name) noexcept {
  const UINT codePage = ::AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  wchar_t wideFound[kPathSize], wideName[kPathSize];
  const int foundLength =
      ::MultiByteToWideChar(codePage, 0, found.cFileName, -1, wideFound, kPathSize) - 1;
  const int nameLength = ::MultiByteToWideChar(codePage, 0, name.data(),
                                               static_cast<int>(name.size()), wideName, kPathSize);
  if (foundLength <= 0 || nameLength <= 0) return false;
  return ::CompareStringOrdinal(wideFound, foundLength, wideName, nameLength, TRUE) == CSTR_EQUAL;
}

// Calls `visit(found)` for each ECI file in `directory` until it returns false.
template <class Visit>
void ForEachEciFile(std::string_view directory, Visit&& visit) noexcept {
  char searchPath[kPathSize];
  if (!ComposeBounded(searchPath, {directory, kEciPattern})) return;
  WIN32_FIND_DATAA found;
  FindHandle search(::FindFirstFileA(searchPath, &found));
  if (!search) return;
  do {
    if (IsEciFile(found) && !visit(found)) return;
  } while (::FindNextFileA(search.get(), &found));
}

}  // namespace

void OpenProject(const char* path) noexcept {
  // A failed compose leaves projectPath empty.
  const bool fits = path != nullptr && ComposeBounded(projectPath, {path});
  if (!fits) projectPath[0] = '\0';
  projectPathRejected = !fits;
}

bool FindEciPath(char* buffer) noexcept {
  buffer[0] = '\0';
  if (projectPathRejected) return false;
  const std::string_view directory = SplitPath(projectPath).directory;
  bool written = false;
  ForEachEciFile(directory, [&](const WIN32_FIND_DATAA& found) {
    written = ComposeBounded(buffer, kPathSize, {directory, found.cFileName});
    return !written;
  });
  return written;
}

void RemoveStaleEciFiles(const char* path) noexcept {
  const std::size_t length = ::strnlen(path, kPathSize);
  if (length == kPathSize) return;  // longer than any path the library composes
  const PathParts parts = SplitPath({path, length});
  ForEachEciFile(parts.directory, [&](const WIN32_FIND_DATAA& found) {
    // The stem rule is case-sensitive, but the file the host has just produced can be found
    // under another case (a name keeps the case it was created with): that one always stays.
    if (std::strncmp(found.cFileName, parts.stem.data(), parts.stem.size()) != 0 &&
        !IsNamed(found, parts.name)) {
      char stale[kPathSize];
      // A failed deletion (in use, read-only) leaves the file; the others are still tried.
      if (ComposeBounded(stale, {parts.directory, found.cFileName})) std::remove(stale);
    }
    return true;
  });
}

}  // namespace plchook::projectfiles
