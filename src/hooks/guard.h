#ifndef PLCHOOK_HOOKS_GUARD_H
#define PLCHOOK_HOOKS_GUARD_H

#include <cstdint>

namespace plchook {

// The host is not C++ and cannot catch: whatever escapes a hook becomes `onFailure`.
template <class Body>
int32_t Guarded(int32_t onFailure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return onFailure;
  }
}

}  // namespace plchook

#endif
