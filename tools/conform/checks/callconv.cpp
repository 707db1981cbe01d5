// callconv: every hook leaves the stack to its caller and keeps the callee-saved registers.
#include <windows.h>

#include <algorithm>
#include <string>

#include "shared/handle_leak.h"
#include "shared/hook_table.h"
#include "shared/ordinary_args.h"
#include "shared/tested_dll.h"

namespace plchook::conform {

void CheckCallingConvention(const ChildContext& context, Report& report) {
  TestedDll dll(context.dll, true);
  if (Unavailable(dll, report)) return;
  Scratch scratch;
  std::string missing;
  for (std::size_t i = 0; i < kHookEntryCount; ++i) {
    const HookEntry& hook = kHookEntries[i];
    if (dll.Find(hook) == nullptr) {
      missing += std::string(" ") + hook.function;
      continue;
    }
    report.Step(std::string("calling ") + hook.function);
    dll.Call(hook, OrdinaryArgs(hook, scratch, 0), report);
    // Twice the arguments: a callee that pops what it declares is seen whatever the host passes.
    Args more = OrdinaryArgs(hook, scratch, 0);
    more.resize(more.size() + 4, 0);
    dll.Call(hook, more, report);
  }
  if (std::count(missing.begin(), missing.end(), ' ') ==
      static_cast<std::ptrdiff_t>(kHookEntryCount)) {
    report.Skip("no hook exported (see the exports check)");
    return;
  }
  if (!missing.empty()) report.Note("not called, not exported:" + missing);
  report.Step("every hook 300 times, counting handles");
  ExpectNoHandleLeak(report, "calling every hook", [&] {
    for (std::size_t i = 0; i < kHookEntryCount; ++i) {
      if (dll.Find(kHookEntries[i]) != nullptr) {
        dll.Call(kHookEntries[i], OrdinaryArgs(kHookEntries[i], scratch, 0), report);
      }
    }
  });
}

}  // namespace plchook::conform
