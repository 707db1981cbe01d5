// fixed: the hooks with a fixed answer, called with nothing, with junk and with nulls.
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>

#include "shared/convention.h"
#include "shared/guarded_memory.h"
#include "shared/handle_leak.h"
#include "shared/hook_table.h"
#include "shared/tested_dll.h"

namespace plchook::conform {

// Calls each exported hook marked fixed with three argument lists and compares the result with the
// fixedAnswer of its table entry. A different answer becomes a note, not a failure. Absent hooks
// are gathered in one string, which decides between a skip and a note. The exported ones then run
// again inside ExpectNoHandleLeak.
void CheckFixedAnswers(const ChildContext& context, Report& report) {
  TestedDll dll(context.dll, true);
  if (Unavailable(dll, report)) return;
  std::map<std::string, std::string> answers;
  std::string missing;
  for (std::size_t i = 0; i < kHookEntryCount; ++i) {
    const HookEntry& hook = kHookEntries[i];
    if (!hook.fixed()) continue;
    if (dll.Find(hook) == nullptr) {
      // One space goes before each name, so the number of spaces is the number of absent hooks,
      // which the skip test below relies on.
      missing += std::string(" ") + hook.function;
      continue;
    }
    Args junk, nulls(8, 0);
    for (unsigned j = 0; j < 8; ++j) junk.push_back(Untouchable(j));
    const struct {
      const char* how;
      Args args;
    } kCalls[] = {{"no arguments", {}}, {"junk in 8 arguments", junk}, {"8 null arguments", nulls}};
    for (const auto& call : kCalls) {
      report.Step(std::string(hook.function) + " with " + call.how);
      const CallResult result = dll.Call(hook, call.args, report);
      // Only the first differing call of a hook is kept: if the calls without arguments and with
      // nulls both differ, the note tells of the one without arguments.
      if (result.value != hook.fixedAnswer && answers.count(hook.function) == 0) {
        answers[hook.function] = std::string(hook.function) + " answers " +
                                 std::to_string(result.value) + " with " + call.how +
                                 " (plchook answers " + std::to_string(hook.fixedAnswer) + ")";
      }
    }
  }
  for (const auto& answer : answers) report.Note(answer.second);
  if (std::count(missing.begin(), missing.end(), ' ') == FixedHookCount()) {
    report.Skip("no fixed hook exported (see the exports check)");
    return;
  }
  if (!missing.empty()) report.Note("not called, not exported:" + missing);
  report.Step("fixed hooks 300 times, counting handles");
  ExpectNoHandleLeak(report, "the fixed hooks", [&] {
    for (std::size_t i = 0; i < kHookEntryCount; ++i) {
      if (kHookEntries[i].fixed() && dll.Find(kHookEntries[i]) != nullptr) {
        dll.Call(kHookEntries[i], Args(8, Untouchable(i)), report);
      }
    }
  });
}

}  // namespace plchook::conform
