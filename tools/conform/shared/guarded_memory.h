// Memory a hook must stay inside or off: fenced buffers and addresses that fault when touched.
#ifndef PLCHOOK_CONFORM_SHARED_GUARDED_MEMORY_H
#define PLCHOOK_CONFORM_SHARED_GUARDED_MEMORY_H

#include <cstddef>
#include <cstdint>

#include "support/guard_page.h"

namespace plchook::conform {

// What guards a buffer the hook writes into: canary bytes in front and throughout, a no-access
// page right after it.
constexpr unsigned char kCanary = 0xCD;
constexpr std::size_t kFence = 64;
using GuardedBlock = plchook::GuardedPages;

// An address inside reserved, no-access memory, another for each `index` (modulo 64): a hook
// that reads or writes through one faults. The checks run on one thread.
uintptr_t Untouchable(unsigned index);

}  // namespace plchook::conform

#endif
