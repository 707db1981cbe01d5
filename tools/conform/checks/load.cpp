// load: the DLL loads and unloads again and again and leaves nothing behind.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "check.h"
#include "image/load_failure.h"
#include "image/system_dlls.h"
#include "shared/convention.h"
#include "shared/fault_watch.h"
#include "shared/hook_table.h"
#include "shared/ordinary_args.h"
#include "shared/shown_text.h"
#include "shared/unload_pump.h"
#include "support/process_counts.h"
#include "text.h"
#include "win32_handles.h"

namespace plchook::conform {

namespace {

// The DLLs the hook DLL needs that a clean Windows does not have, each with where it was found,
// and what to do: a note, since a DLL shipped with them (or with its redistributable installed)
// loads, and nothing here can see what the customer's machine will hold.
void NoteDependencies(const ChildContext& context, Report& report) {
  const std::wstring folder = plchook_host::Utf8ToWide(context.dllFolder);
  std::string listed;
  for (const Dependency& dependency :
       Dependencies(plchook_host::Utf8ToWide(context.dll), DependencyFolders(folder))) {
    if (ShippedWithWindows(dependency.name)) continue;
    const std::wstring& found = dependency.found;
    const bool beside = !folder.empty() && found.size() > folder.size() &&
                        EqualNoCase(plchook_host::WideToUtf8(found.substr(0, folder.size())),
                                    plchook_host::WideToUtf8(folder));
    listed += (listed.empty() ? "" : ", ") + dependency.name + " (" +
              (beside ? std::string("beside it") : "found at " + plchook_host::WideToUtf8(found)) +
              (dependency.neededBy == context.dll ? "" : ", for " + dependency.neededBy) + ")";
  }
  if (!listed.empty()) {
    report.Note("needs DLLs a clean Windows does not have: " + listed +
                "; ship them beside the DLL (or the runtime's redistributable), or link them in "
                "statically");
  }
}

// Loads the DLL, calls every hook it exports with the host's ordinary arguments, and unloads it;
// false, with the report failed, when it does not load. The dialog hook is left out when its
// stand-in is missing, where a DLL would show an error box instead.
bool Session(const std::wstring& dllPath, Report& report) {
  plchook::Module module(::LoadLibraryW(dllPath.c_str()));
  if (!module) {
    report.Fail("the last load failed (error " + std::to_string(::GetLastError()) + ")");
    return false;
  }
  Loaded(module.get());
  {
    Scratch scratch;
    const bool dialogThere =
        ::GetFileAttributesW(L"ParameterManager.dll") != INVALID_FILE_ATTRIBUTES;
    for (std::size_t i = 0; i < kHookEntryCount; ++i) {
      const HookEntry& hook = kHookEntries[i];
      if (!dialogThere &&
          std::strcmp(hook.exportName, hooks::HDllParameterManagerOEMInput::kExport) == 0) {
        continue;
      }
      void* fn = reinterpret_cast<void*>(::GetProcAddress(module.get(), hook.exportName));
      if (fn == nullptr) continue;
      const Args args = OrdinaryArgs(hook, scratch, 0);
      const CallingHook calling(hook.function);
      CheckedCall(fn, args.data(), args.size());
      Progress();
    }
  }
  Unloading();
  module.reset();
  return true;
}

}  // namespace

void CheckLoad(const ChildContext& context, Report& report) {
  NoteDependencies(context, report);
  constexpr int kCycles = 1000;
  constexpr std::size_t kMemorySlack = 512 * 1024;
  const std::wstring dllPath = plchook_host::Utf8ToWide(context.dll);
  // A load is one step that cannot count its progress: one that takes a tenth of the limit
  // between two steps is reported as slow, with its time, and the cycles are not run.
  const DWORD slowMs = static_cast<DWORD>(context.timeoutMs / 10);
  const auto cycle = [&](int i) {
    const DWORD start = ::GetTickCount();
    plchook::Module module(::LoadLibraryW(dllPath.c_str()));
    const DWORD error = ::GetLastError();
    const DWORD tookMs = ::GetTickCount() - start;
    Progress();
    if (!module && error == ERROR_DLL_INIT_FAILED) {
      report.Fail("DllMain refused to load: it returned FALSE at load " + std::to_string(i) +
                  " (error 1114), so the host cannot load the DLL");
      return false;
    }
    if (!module) {
      report.Fail("load " + std::to_string(i) + " failed (error " + std::to_string(error) + ")");
      return false;
    }
    if (i < 20 && tookMs >= slowMs) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.1f", tookMs / 1000.0);
      report.Fail(std::string("slow load: load ") + std::to_string(i) + " took " + seconds +
                  " s (DllMain; the host waits for it), a tenth of the " +
                  std::to_string(context.timeoutMs) + " ms limit or more");
      return false;
    }
    Loaded(module.get());
    Unloading();
    module.reset();
    return true;
  };
  report.Step("first loads");
  for (int i = 0; i < 20; ++i) {
    if (!cycle(i)) return;
  }
  if (::GetModuleHandleW(dllPath.c_str()) != nullptr) {
    report.Note("stays loaded after FreeLibrary");
  }
  const long handlesBefore = plchook::CountProcessHandles();
  const std::size_t memoryBefore = plchook::CommittedBytes(plchook::Committed::kAll);
  report.Step("1,000 load/unload cycles");
  for (int i = 0; i < kCycles; ++i) {
    if (!cycle(i)) return;
  }
  const long handlesAfter = plchook::CountProcessHandles();
  const std::size_t memoryAfter = plchook::CommittedBytes(plchook::Committed::kAll);
  if (handlesAfter > handlesBefore) {
    report.Fail(std::to_string(handlesAfter - handlesBefore) + " handle(s) more after " +
                std::to_string(kCycles) + " load/unload cycles");
  }
  if (memoryAfter > memoryBefore + kMemorySlack) {
    report.Fail(std::to_string((memoryAfter - memoryBefore) / 1024) +
                " KiB more committed memory after " + std::to_string(kCycles) +
                " load/unload cycles");
  }
  // A session as the host has one: every hook called while a project is open, then the unload.
  // The host's thread goes on with its messages and windows after it, and its other threads go
  // on running: what the DLL left behind runs code that is gone.
  report.Step("every hook called, then the last unload");
  if (!Session(dllPath, report)) return;
  report.Step("messages, a window and a modal loop after the last unload");
  PumpAfterUnload();
  if (::GetModuleHandleW(dllPath.c_str()) != nullptr) {
    report.Fail(
        "the DLL was loaded again after its last FreeLibrary, as the thread went on with "
        "its messages and windows: a windows hook left behind, which the system loads it "
        "again for");
  }
}

}  // namespace plchook::conform
