// Every check, once: a new one is its own file in this folder and its row here.
#include "check.h"

namespace plchook::conform {

void CheckLoad(const ChildContext& context, Report& report);
void CheckExports(const ChildContext& context, Report& report);
void CheckCallingConvention(const ChildContext& context, Report& report);
void CheckFixedAnswers(const ChildContext& context, Report& report);
void CheckJunk(const ChildContext& context, Report& report);
void CheckPragma(const ChildContext& context, Report& report);
void CheckAddress(const ChildContext& context, Report& report);
void CheckProjectFiles(const ChildContext& context, Report& report);
void CheckEditing(const ChildContext& context, Report& report);
void CheckMemory(const ChildContext& context, Report& report);

// Name, what it proves, the check, whether it needs the stand-ins.
extern constexpr CheckInfo kChecks[] = {
    {"load", "loads and unloads 1,000 times without growing handles or committed memory", CheckLoad,
     false},
    {"exports", "every hook under the exact name the host looks up", CheckExports, false},
    {"callconv",
     "every hook leaves the stack to the caller (cdecl), keeps EBX, ESI, EDI, EBP, the FPU and "
     "process state",
     CheckCallingConvention, true},
    {"fixed", "the fixed-answer hooks with no arguments and with junk: no crash, answers reported",
     CheckFixedAnswers, false},
    {"junk", "junk in every unread position, extra arguments, nulls where the host passes them",
     CheckJunk, true},
    {"memory", "each hook 220 times on its own: no steady growth of the heap or committed memory",
     CheckMemory, true},
    {"pragma", "seeded and hard pragma texts before a no-access page, records fenced by canaries",
     CheckPragma, false},
    {"address", "the address offset writes its result and nothing else", CheckAddress, false},
    {"projectfiles",
     "ECI path within 256 bytes; no file deleted outside the project folder or not an ECI file",
     CheckProjectFiles, false},
    {"editing", "editor wait sleeps, survives a busy queue, keeps WM_QUIT; bounded fetch; dialog",
     CheckEditing, true},
};
// Taken from the array itself, so a new row is counted without a second edit.
const std::size_t kCheckCount = sizeof kChecks / sizeof kChecks[0];

constexpr bool SameName(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}
constexpr bool NoneIsTheProbe() {
  for (const CheckInfo& check : kChecks) {
    if (SameName(check.name, kProbeName)) return false;
  }
  return true;
}
static_assert(NoneIsTheProbe(), "a check named as the probe would never run");

// Matches the exact name, case included, and returns a pointer into the static table, so the
// caller never frees it. An unknown name gives nullptr; so does "probe", which has no row here and
// which the child handles before it asks.
const CheckInfo* FindCheck(std::string_view name) {
  for (const CheckInfo& check : kChecks) {
    if (name == check.name) return &check;
  }
  return nullptr;
}

}  // namespace plchook::conform
