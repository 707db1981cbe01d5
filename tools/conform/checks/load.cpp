// load: the DLL loads and unloads again and again and leaves nothing behind.
#include <windows.h>

#include <string>

#include "checks/calls.h"
#include "text.h"

namespace plchook::conform {

void CheckLoad(const ChildContext& context, Report& report) {
  constexpr int kCycles = 1000;
  constexpr std::size_t kMemorySlack = 512 * 1024;
  const std::wstring dllPath = plchook_host::Utf8ToWide(context.dll);
  const auto cycle = [&](int i) {
    const plchook::Module module(::LoadLibraryW(dllPath.c_str()));
    if (!module) {
      report.Fail("load " + std::to_string(i) + " failed (error " +
                  std::to_string(::GetLastError()) + ")");
      return false;
    }
    Progress();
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
}

}  // namespace plchook::conform
