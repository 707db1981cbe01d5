// load: the DLL loads and unloads again and again and leaves nothing behind.
#include <windows.h>

#include <cstdio>
#include <string>

#include "check.h"
#include "shared/fault_watch.h"
#include "shared/unload_pump.h"
#include "support/process_counts.h"
#include "text.h"
#include "win32_handles.h"

namespace plchook::conform {

void CheckLoad(const ChildContext& context, Report& report) {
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
  // The host's thread goes on pumping its messages after an unload, and its other threads go on
  // running: what the DLL left behind runs code that is gone.
  report.Step("pumping messages after the last unload");
  PumpAfterUnload();
}

}  // namespace plchook::conform
