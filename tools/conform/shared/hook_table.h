// The header's hook list as conform walks it: each hook's names, fixed answer and arity.
#ifndef PLCHOOK_CONFORM_SHARED_HOOK_TABLE_H
#define PLCHOOK_CONFORM_SHARED_HOOK_TABLE_H

#include <cstddef>
#include <cstdint>

#include "plchook_hooks.hpp"

namespace plchook::conform {

// How many 32-bit argument slots a hook of function type `Fn` declares.
template <class Fn>
struct ArityOf;
template <class R, class... A>
struct ArityOf<R(A...)> {
  static constexpr std::size_t value = sizeof...(A);
};

struct HookEntry {
  const char* function;
  const char* exportName;
  int32_t fixedAnswer;
  std::size_t arity;
  bool fixed() const { return fixedAnswer != PLCHOOK_NO_FIXED_ANSWER; }
};

// Every hook of the header's list, in its order: kHookEntries[i] is the i-th row of PLCHOOK_HOOKS.
extern const HookEntry kHookEntries[];
extern const std::size_t kHookEntryCount;
// The entry of the hook declared as `function`; a name not in the list is conform's own bug and
// throws std::logic_error.
const HookEntry& HookNamed(const char* function);
// How many of them answer with a fixed value.
std::ptrdiff_t FixedHookCount();

}  // namespace plchook::conform

#endif
