// exports: every hook under the exact name the host looks up, and a hint for one that is not.
#include <windows.h>

#include <string>
#include <vector>

#include "shared/hook_table.h"
#include "shared/shown_text.h"
#include "shared/tested_dll.h"
#include "text.h"

namespace plchook::conform {

namespace {

std::vector<std::string> ExportNames(HMODULE module) {
  std::vector<std::string> names;
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return names;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (dir.VirtualAddress == 0) return names;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  const auto* nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    names.emplace_back(reinterpret_cast<const char*>(base + nameRvas[i]));
  }
  return names;
}

// What the DLL exports instead of `hook`, and what that means for the host.
std::string ExportHint(const HookEntry& hook, const std::vector<std::string>& names) {
  const std::string function = hook.function;
  const bool decorated = hook.exportName[0] == '?';
  for (const std::string& name : names) {
    if (decorated && name == function) {
      return "exported only under its plain name '" + name +
             "'; the host looks up the decorated '" + hook.exportName + "'";
    }
    if (!decorated && (name.rfind("?" + function + "@@", 0) == 0)) {
      return "exported only under the decorated name '" + name +
             "'; the host looks up the plain name";
    }
    if (name.rfind(function + "@", 0) == 0 || name.rfind("_" + function + "@", 0) == 0 ||
        name == "_" + function) {
      return "exported as '" + name +
             "' (a __stdcall or underscore decoration); the host looks up '" + hook.exportName +
             "'";
    }
    if (decorated && name.rfind("?" + function + "@@", 0) == 0) {
      return "exported as '" + name +
             "', decorated for another parameter list; the host looks up '" + hook.exportName + "'";
    }
    if (EqualNoCase(name, hook.exportName)) {
      return "exported as '" + name + "', which differs in case from '" + hook.exportName + "'";
    }
  }
  return "not exported";
}

}  // namespace

void CheckExports(const ChildContext& context, Report& report) {
  const TestedDll dll(context.dll);
  if (Unavailable(dll, report)) return;
  const std::vector<std::string> names = ExportNames(dll.module());
  for (std::size_t i = 0; i < kHookEntryCount; ++i) {
    const HookEntry& hook = kHookEntries[i];
    if (dll.Find(hook) != nullptr) continue;
    // The names are the DLL's bytes, in the ANSI code page.
    report.Fail(std::string(hook.function) + ": " +
                plchook_host::AnsiToUtf8(ExportHint(hook, names)));
  }
}

}  // namespace plchook::conform
