#include "shared/hook_table.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace plchook::conform {

const HookEntry kHookEntries[] = {
#define PLCHOOK_CONFORM_ENTRY(function, exportName, fixedAnswer) \
  {#function, exportName, fixedAnswer, ArityOf<hooks::function::Fn>::value},
    PLCHOOK_HOOKS(PLCHOOK_CONFORM_ENTRY)
#undef PLCHOOK_CONFORM_ENTRY
};
const std::size_t kHookEntryCount = sizeof kHookEntries / sizeof kHookEntries[0];

const HookEntry& HookNamed(const char* function) {
  for (const HookEntry& hook : kHookEntries) {
    if (std::strcmp(hook.function, function) == 0) return hook;
  }
  throw std::logic_error(std::string("no hook ") + function);
}

std::ptrdiff_t FixedHookCount() {
  std::ptrdiff_t count = 0;
  for (const HookEntry& hook : kHookEntries) count += hook.fixed() ? 1 : 0;
  return count;
}

}  // namespace plchook::conform
