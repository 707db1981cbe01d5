#include "shared/process_state.h"

#include <algorithm>
#include <cwchar>
#include <set>

#include "shared/shown_text.h"
#include "support/win32_files.h"
#include "text.h"

namespace plchook::conform {

ProcessState ProcessState::Now() {
  ProcessState state;
  state.folder = plchook::CurrentFolder();
  state.errorMode = ::GetErrorMode();
  state.dllFolder = plchook::SizedText(
      [](wchar_t* buffer, DWORD size) { return ::GetDllDirectoryW(size, buffer); });
  if (wchar_t* block = ::GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
      state.environment.emplace_back(entry);
    }
    ::FreeEnvironmentStringsW(block);
  }
  return state;
}

std::string ProcessState::ChangedFrom(const ProcessState& before) const {
  std::string changed;
  const auto add = [&](const std::string& what) {
    changed += (changed.empty() ? "" : "; ") + what;
  };
  if (folder != before.folder) {
    add("changes the current directory ('" + plchook_host::WideToUtf8(before.folder) +
        "' before, '" + plchook_host::WideToUtf8(folder) + "' after)");
  }
  if (errorMode != before.errorMode) {
    add("changes the error mode (SetErrorMode: " + Hex16(before.errorMode) + " before, " +
        Hex16(errorMode) + " after)");
  }
  if (dllFolder != before.dllFolder) {
    add("changes the DLL directory (SetDllDirectory: '" +
        plchook_host::WideToUtf8(before.dllFolder) + "' before, '" +
        plchook_host::WideToUtf8(dllFolder) + "' after)");
  }
  // A variable whose entry is in one block and not the other was set, changed or removed. The
  // name ends at the first '=' after its first character: "=C:" names are the drives' folders.
  std::set<std::string> variables;
  const auto differ = [&](const std::vector<std::wstring>& mine,
                          const std::vector<std::wstring>& theirs) {
    for (const std::wstring& entry : mine) {
      if (std::find(theirs.begin(), theirs.end(), entry) != theirs.end()) continue;
      variables.insert(plchook_host::WideToUtf8(entry.substr(0, entry.find(L'=', 1))));
    }
  };
  differ(environment, before.environment);
  differ(before.environment, environment);
  if (!variables.empty()) {
    std::string names;
    for (const std::string& name : variables) names += (names.empty() ? "" : ", ") + name;
    add("changes the environment (" + names + ")");
  }
  return changed;
}

void ProcessState::Restore() const {
  ::SetCurrentDirectoryW(folder.c_str());
  ::SetErrorMode(errorMode);
  ::SetDllDirectoryW(dllFolder.empty() ? nullptr : dllFolder.c_str());
}

}  // namespace plchook::conform
