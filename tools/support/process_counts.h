#ifndef PLCHOOK_SUPPORT_PROCESS_COUNTS_H
#define PLCHOOK_SUPPORT_PROCESS_COUNTS_H

// What a leak check counts in this process: kernel handles and committed memory.
#include <windows.h>

#include <cstddef>

namespace plchook {

// The number of kernel handles this process holds, found by asking for each handle value in
// turn. Under Wine GetProcessHandleCount always answers 0, so a leak check built on it could never
// fail, and the system handle table is no way out: Wine's server crashes reading it while other
// processes start and end. Handle values are multiples of 4 given out lowest first, so a long run
// of free values means the rest are free too.
inline long CountProcessHandles() {
  constexpr ULONG_PTR kFreeRunThatEnds = 4096;
  long count = 0;
  ULONG_PTR freeRun = 0;
  for (ULONG_PTR value = 4; freeRun < kFreeRunThatEnds; value += 4) {
    DWORD flags = 0;
    if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
      ++count;
      freeRun = 0;
    } else {
      ++freeRun;
    }
  }
  return count;
}

enum class Committed {
  kAll,      // images and mappings too
  kPrivate,  // the heap's and every other allocation's pages
};

// Bytes of committed memory, walked with VirtualQuery, which Wine answers from its own
// bookkeeping, page for page.
inline std::size_t CommittedBytes(Committed which) {
  std::size_t total = 0;
  MEMORY_BASIC_INFORMATION info;
  const char* address = nullptr;
  while (::VirtualQuery(address, &info, sizeof info) == sizeof info) {
    if (info.State == MEM_COMMIT && (which == Committed::kAll || info.Type == MEM_PRIVATE)) {
      total += info.RegionSize;
    }
    const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return total;
}

}  // namespace plchook

#endif
