// The hook list of plchook.h for C++ callers that load a hook DLL by name, as the host does: one
// tag type per hook, carrying the function type the header declares and the export name, and a
// table of them all for callers that walk them.
#ifndef PLCHOOK_HOOKS_HPP
#define PLCHOOK_HOOKS_HPP

#include <cstddef>
#include <cstdint>

#include "plchook.h"

namespace plchook::hooks {

// hooks::HDllCheckPragma::Fn is the type of ::HDllCheckPragma, ::kExport the name to look up.
#define PLCHOOK_HOOK_TAG(function, exportName, fixedAnswer) \
  struct function {                                         \
    using Fn = decltype(::function);                        \
    static constexpr const char* kExport = exportName;      \
    static constexpr int32_t kFixedAnswer = fixedAnswer;    \
  };
PLCHOOK_HOOKS(PLCHOOK_HOOK_TAG)
#undef PLCHOOK_HOOK_TAG

struct HookInfo {
  const char* function;    // the name in plchook.h
  const char* exportName;  // the name the host looks up
  int32_t fixedAnswer;     // PLCHOOK_NO_FIXED_ANSWER for the hooks that do work

  constexpr bool fixed() const { return fixedAnswer != PLCHOOK_NO_FIXED_ANSWER; }
};

inline constexpr HookInfo kHooks[] = {
#define PLCHOOK_HOOK_INFO(function, exportName, fixedAnswer) {#function, exportName, fixedAnswer},
    PLCHOOK_HOOKS(PLCHOOK_HOOK_INFO)
#undef PLCHOOK_HOOK_INFO
};

inline constexpr std::size_t kHookCount = sizeof kHooks / sizeof kHooks[0];

}  // namespace plchook::hooks

#endif
