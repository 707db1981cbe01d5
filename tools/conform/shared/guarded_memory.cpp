#include "shared/guarded_memory.h"

#include <windows.h>

namespace plchook::conform {

namespace {
// Reserved once and never committed.
char* gReserved = nullptr;
}  // namespace

uintptr_t Untouchable(unsigned index) {
  if (gReserved == nullptr) {
    gReserved = static_cast<char*>(::VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE, PAGE_NOACCESS));
  }
  return reinterpret_cast<uintptr_t>(gReserved) + 0x1000 + (index % 64) * 0x3333;
}

}  // namespace plchook::conform
