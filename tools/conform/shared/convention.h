// A hook called through a thunk that watches the calling convention, and the verdicts on what the
// callee left.
#ifndef PLCHOOK_CONFORM_SHARED_CONVENTION_H
#define PLCHOOK_CONFORM_SHARED_CONVENTION_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace plchook::conform {

// The result, and what went wrong in the call's convention, empty when nothing did: the stack
// pointer moved (a callee that pops its own arguments), a callee-saved register or control word
// came back changed, the direction flag came back set.
struct CallResult {
  int32_t value = 0;
  std::string fault;
};

// Calls `fn` with `count` 32-bit `args`, pushed right to left; the stack pointer and EBX, ESI,
// EDI, EBP, the x87 control word, MXCSR's control bits and the direction flag are compared after
// the call, and conform's own are back in place whatever the callee did. One thread at a time.
CallResult CheckedCall(void* fn, const uintptr_t* args, std::size_t count);

}  // namespace plchook::conform

#endif
