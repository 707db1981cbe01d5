// junk: untouchable addresses wherever a hook must not read, nulls where the host passes them.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "shared/guarded_memory.h"
#include "shared/handle_leak.h"
#include "shared/hook_table.h"
#include "shared/ordinary_args.h"
#include "shared/tested_dll.h"

namespace plchook::conform {

// Builds a list of labelled calls for the exported hooks, runs each once as a step of its own,
// then replays the whole list inside ExpectNoHandleLeak. The list holds one call per exported hook
// with junk where OrdinaryArgs marks a position unread, plus special cases for single hooks. The
// arguments point into one Scratch object, which therefore has to live until the last replay.
void CheckJunk(const ChildContext& context, Report& report) {
  TestedDll dll(context.dll);
  if (Unavailable(dll, report)) return;
  Scratch scratch;
  std::vector<std::pair<std::string, Args>> calls;
  unsigned junkIndex = 0;
  const auto junk = [&] { return Untouchable(junkIndex++); };
  for (std::size_t i = 0; i < kHookEntryCount; ++i) {
    const HookEntry& hook = kHookEntries[i];
    if (dll.Find(hook) == nullptr) continue;
    // A different untouchable address in each unread position.
    const uintptr_t unread = junk();
    Args args = OrdinaryArgs(hook, scratch, unread);
    for (uintptr_t& a : args) {
      // The shared address only marks the unread positions. If it is number 0, the first two
      // marked positions become numbers 1 and 2, so each gets its own address.
      if (a == unread) a = junk();
    }
    for (int extra = 0; extra < 4; ++extra) args.push_back(junk());
    calls.emplace_back(std::string(hook.function) + " with junk in its unread positions and 4 more",
                       args);
  }
  const auto add = [&](const char* function, const char* how, Args args) {
    // The label must start with the function name and a space: the loops below cut it at the first
    // space to find the hook again, so "HDllPostCompile with nulls" gives HDllPostCompile.
    if (dll.Find(function) != nullptr) calls.emplace_back(std::string(function) + " " + how, args);
  };
  // Only the low byte of the size letter counts.
  add("HDllGetIECAddressOffsetEx", "with junk above the size letter's low byte",
      {junk(), junk(), 0x5EED5E00u | 'D', junk(), junk(), P(scratch.components), junk(), 1, junk(),
       P(&scratch.offset)});
  add("HDllBoxProperties", "with a null text and a null buffer",
      {junk(), junk(), 0, 0, P(&scratch.size)});
  add("HDllBoxProperties", "with a null text and a buffer",
      {junk(), junk(), 0, P(scratch.path), P(&scratch.size)});
  add("HDllParameterManagerOEMInput", "with a null owner window",
      {0, junk(), junk(), junk(), P(scratch.text1), P(scratch.text2), P(&scratch.result)});
  add("HDllParameterManagerHasOEMInput", "with an empty list type", {junk(), P(scratch.empty)});
  add("HDllPostCompile", "with nulls", {0, 0, 0});
  if (calls.empty()) {
    report.Skip("no hook exported (see the exports check)");
    return;
  }
  for (const auto& call : calls) {
    report.Step(call.first);
    const std::string function = call.first.substr(0, call.first.find(' '));
    dll.Call(HookNamed(function.c_str()), call.second, report);
  }
  report.Step("every junk call 300 times, counting handles");
  ExpectNoHandleLeak(report, "the junk calls", [&] {
    for (const auto& call : calls) {
      const std::string function = call.first.substr(0, call.first.find(' '));
      dll.Call(HookNamed(function.c_str()), call.second, report);
    }
  });
}

}  // namespace plchook::conform
