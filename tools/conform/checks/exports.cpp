// exports: every hook under the exact name the host looks up, and a hint for one that is not.
#include <windows.h>

#include <string>
#include <vector>

#include "image/load_failure.h"
#include "image/pe_file.h"
#include "shared/hook_table.h"
#include "shared/shown_text.h"
#include "shared/tested_dll.h"
#include "text.h"
#include "win32_handles.h"

namespace plchook::conform {

namespace {

// A decorated C++ name in the words of a declaration ("int __cdecl f(char *,int)"), by the
// system's own undecorator; empty when there is none.
std::string Undecorated(const std::string& name) {
  using UndecorateFn = DWORD(WINAPI*)(const char*, char*, DWORD, DWORD);
  const plchook::Module library(::LoadLibraryW(L"dbghelp.dll"));
  const auto undecorate = library ? reinterpret_cast<UndecorateFn>(reinterpret_cast<void*>(
                                        ::GetProcAddress(library.get(), "UnDecorateSymbolName")))
                                  : nullptr;
  char text[1024];
  if (undecorate == nullptr || undecorate(name.c_str(), text, sizeof text, 0) == 0) return "";
  return text;
}

// A declaration's return type, calling convention and parameter list, as Undecorated gives it.
struct Declaration {
  std::string returns, convention, parameters;
};

bool Parse(const std::string& declaration, const std::string& function, Declaration& parts) {
  const std::size_t name = declaration.find(" " + function + "(");
  if (name == std::string::npos) return false;
  const std::string head = declaration.substr(0, name);
  const std::size_t space = head.rfind(' ');
  if (space == std::string::npos) return false;
  parts.returns = head.substr(0, space);
  parts.convention = head.substr(space + 1);
  parts.parameters = declaration.substr(name + function.size() + 1);
  return true;
}

// What differs between the decorated name the host looks up and the one exported instead.
std::string DecorationDiffers(const HookEntry& hook, const std::string& exported) {
  const std::string wanted = Undecorated(hook.exportName);
  const std::string got = Undecorated(exported);
  Declaration want, have;
  if (!Parse(wanted, hook.function, want) || !Parse(got, hook.function, have)) {
    return "decorated for another declaration";
  }
  std::string differs;
  const auto add = [&](const std::string& what) {
    differs += (differs.empty() ? "" : ", ") + what;
  };
  if (have.convention != want.convention) {
    add("the calling convention (" + have.convention + ", the host calls " + want.convention + ")");
  }
  if (have.returns != want.returns) {
    add("the return type (" + have.returns + ", the host takes " + want.returns + ")");
  }
  if (have.parameters != want.parameters) {
    add("the parameter list (" + have.parameters + ", the host passes " + want.parameters + ")");
  }
  return "decorated as " + got + ": differs in " + (differs.empty() ? "its decoration" : differs);
}

// Where a forwarder's target is not to be had: its DLL missing, or lacking the function.
std::string ForwarderProblem(const std::string& target) {
  const std::size_t dot = target.rfind('.');
  if (dot == std::string::npos) return "which is no DLL.function";
  const std::string dllName = target.substr(0, dot) + ".dll";
  const std::string function = target.substr(dot + 1);
  const std::wstring found = LocateDll(dllName, DependencyFolders(std::wstring()));
  if (found.empty()) return "and " + dllName + " is missing";
  if (function.empty() || function[0] == '#') return "which its DLL does not resolve";
  for (const ExportedName& exported : PeFile(found).exports()) {
    if (exported.name == function) return "which the loader does not resolve";
  }
  return "which " + dllName + " (" + plchook_host::WideToUtf8(found) + ") does not export";
}

// What the DLL exports instead of `hook`, and what that means for the host.
std::string ExportHint(const HookEntry& hook, const std::vector<ExportedName>& exports) {
  const std::string function = hook.function;
  const bool decorated = hook.exportName[0] == '?';
  std::size_t byOrdinal = 0;
  for (const ExportedName& exported : exports) {
    const std::string& name = exported.name;
    if (name.empty()) {
      ++byOrdinal;
      continue;
    }
    if (name == hook.exportName) {
      if (!exported.forwardedTo.empty()) {
        return "forwarded to " + exported.forwardedTo + ", " +
               ForwarderProblem(exported.forwardedTo);
      }
      return "exported, but not found by GetProcAddress";
    }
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
      return "exported as '" + name + "', " + DecorationDiffers(hook, name) +
             "; the host looks up '" + hook.exportName + "'";
    }
    if (EqualNoCase(name, hook.exportName)) {
      return "exported as '" + name + "', which differs in case from '" + hook.exportName + "'";
    }
  }
  if (byOrdinal > 0) {
    return "not exported by name; the DLL exports " + std::to_string(byOrdinal) +
           " function(s) by ordinal only (NONAME), and the host looks every hook up by name";
  }
  return "not exported";
}

}  // namespace

void CheckExports(const ChildContext& context, Report& report) {
  const TestedDll dll(context.dll);
  if (Unavailable(dll, report)) return;
  const PeFile file(dll.path());
  for (std::size_t i = 0; i < kHookEntryCount; ++i) {
    const HookEntry& hook = kHookEntries[i];
    if (dll.Find(hook) != nullptr) continue;
    // The names are the DLL's bytes, in the ANSI code page.
    report.Fail(std::string(hook.function) + ": " +
                plchook_host::AnsiToUtf8(ExportHint(hook, file.exports())));
  }
}

}  // namespace plchook::conform
