#ifndef PLCHOOK_HOOKS_GUARD_H
#define PLCHOOK_HOOKS_GUARD_H

#include <cstdint>

namespace plchook {

// The host is not C++ and cannot catch: whatever escapes a hook becomes `onFailure`. A DLL built
// without exceptions has nothing to catch, and any throw inside the C++ runtime ends the process
// instead; it is built so only once no core can throw.
template <class Body>
int32_t Guarded([[maybe_unused]] int32_t onFailure, Body&& body) noexcept {
#if defined(__cpp_exceptions) || defined(_CPPUNWIND)
  try {
    return body();
  } catch (...) {
    return onFailure;
  }
#else
  return body();
#endif
}

}  // namespace plchook

#endif
