#include "image/load_failure.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "image/pe_file.h"
#include "image/system_dlls.h"
#include "support/win32_files.h"
#include "text.h"

namespace plchook::conform {

namespace {

using plchook_host::Utf8ToWide;
using plchook_host::WideToUtf8;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string FileName(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return WideToUtf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

std::wstring Joined(const std::wstring& folder, const std::string& name) {
  std::wstring path = folder;
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  return path + Utf8ToWide(name);
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

// What LocateDll answers for an API set: the system resolves it, without a file of that name.
constexpr const wchar_t* kApiSet = L"(API set)";

std::wstring LocateDll(const std::string& name, const std::vector<std::wstring>& folders) {
  const std::string lower = Lower(name);
  if (lower.rfind("api-ms-", 0) == 0 || lower.rfind("ext-ms-", 0) == 0) return kApiSet;
  if (const HMODULE loaded = ::GetModuleHandleW(Utf8ToWide(name).c_str())) {
    return plchook::ModulePath(loaded);
  }
  for (const std::wstring& folder : folders) {
    const std::wstring path = Joined(folder, name);
    if (IsFile(path)) return path;
  }
  return L"";
}

std::vector<std::wstring> DependencyFolders(const std::wstring& first) {
  std::vector<std::wstring> folders;
  if (!first.empty()) folders.push_back(first);
  folders.push_back(plchook::SizedText(
      [](wchar_t* buffer, DWORD size) { return ::GetSystemDirectoryW(buffer, size); }));
  folders.push_back(plchook::SizedText(
      [](wchar_t* buffer, DWORD size) { return ::GetWindowsDirectoryW(buffer, size); }));
  folders.push_back(plchook::CurrentFolder());
  const std::wstring path = plchook::SizedText(
      [](wchar_t* buffer, DWORD size) { return ::GetEnvironmentVariableW(L"PATH", buffer, size); });
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t end = std::min(path.find(L';', at), path.size());
    // A relative entry names a folder below wherever the host runs: no place to count on.
    const std::wstring entry = path.substr(at, end - at);
    if (entry.size() > 2 && (entry[1] == L':' || entry.rfind(L"\\\\", 0) == 0)) {
      folders.push_back(entry);
    }
    at = end + 1;
  }
  return folders;
}

std::vector<Dependency> Dependencies(const std::wstring& path,
                                     const std::vector<std::wstring>& folders) {
  std::vector<Dependency> met;
  std::set<std::string> seen;
  std::vector<std::wstring> toRead = {path};
  for (std::size_t next = 0; next < toRead.size(); ++next) {
    const PeFile file(toRead[next]);
    for (const ImportedDll& imported : file.imports()) {
      if (!seen.insert(Lower(imported.name)).second) continue;
      Dependency dependency{imported.name, LocateDll(imported.name, folders),
                            FileName(toRead[next])};
      // What Windows ships brings what it needs; the others' imports are the DLL's to ship too.
      if (!dependency.found.empty() && dependency.found != kApiSet &&
          !ShippedWithWindows(imported.name)) {
        toRead.push_back(dependency.found);
      }
      met.push_back(std::move(dependency));
    }
  }
  return met;
}

std::string LoadFailure(const std::wstring& path, unsigned long error,
                        const std::vector<std::wstring>& folders) {
  if (!IsFile(path)) {
    return ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES ? "not found"
                                                                         : "it is a directory";
  }
  const PeFile file(path);
  if (!file.problem().empty()) return file.problem();
  const std::vector<Dependency> dependencies = Dependencies(path, folders);
  const std::string self = FileName(path);
  for (const Dependency& dependency : dependencies) {
    if (!dependency.found.empty()) continue;
    std::string words = "a DLL it depends on is missing: " + dependency.name;
    if (dependency.neededBy != self) words += ", which " + dependency.neededBy + " needs";
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos && IsFile(Joined(path.substr(0, slash), dependency.name))) {
      return words + " (it lies beside the DLL, a folder this search does not look in)";
    }
    return words + " (ship it beside the DLL, or link it in statically)";
  }
  for (const Dependency& dependency : dependencies) {
    if (dependency.found.empty() || dependency.found == kApiSet) continue;
    const PeFile found(dependency.found);
    if (!found.problem().empty()) {
      return "the DLL it depends on, " + dependency.name + " (" + WideToUtf8(dependency.found) +
             "), is " + found.problem();
    }
  }
  if (error == ERROR_PROC_NOT_FOUND) {
    // Which function a dependency lacks, from the export tables of the files found.
    const auto check = [&](const std::wstring& importerPath) -> std::string {
      const PeFile importer(importerPath);
      for (const ImportedDll& imported : importer.imports()) {
        const std::wstring where = LocateDll(imported.name, folders);
        if (where.empty() || where == kApiSet) continue;
        const PeFile exporter(where);
        std::set<std::string> names;
        for (const ExportedName& exported : exporter.exports()) names.insert(exported.name);
        for (const std::string& function : imported.functions) {
          if (names.count(function) == 0) {
            return FileName(importerPath) + " imports " + function + " from " + imported.name +
                   " (" + WideToUtf8(where) + "), which does not export it (another version?)";
          }
        }
      }
      return "";
    };
    std::string lacking = check(path);
    for (std::size_t i = 0; lacking.empty() && i < dependencies.size(); ++i) {
      const Dependency& dependency = dependencies[i];
      if (dependency.found.empty() || dependency.found == kApiSet ||
          ShippedWithWindows(dependency.name)) {
        continue;
      }
      lacking = check(dependency.found);
    }
    if (!lacking.empty()) return "a function it needs is missing: " + lacking;
  }
  if (error == ERROR_MOD_NOT_FOUND) return "a DLL it depends on is missing";
  return plchook_host::ErrorText(error);
}

}  // namespace plchook::conform
