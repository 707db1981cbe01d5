#ifndef PLCHOOK_TESTS_HANDLE_COUNT_H
#define PLCHOOK_TESTS_HANDLE_COUNT_H

#include <gtest/gtest.h>
#include <windows.h>

#include "win32_handles.h"

namespace plchook_test {

// The number of kernel handles this process holds, found by asking for each handle value in
// turn. Under Wine GetProcessHandleCount always answers 0, so a leak test built on it could never
// fail, and the system handle table is no way out: Wine's server crashes reading it while other
// processes start and end, as they do when tests run side by side. Handle values are multiples of
// 4 given out lowest first, so a long run of free values means the rest are free too.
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

// Runs `body` once to let the system settle what it opens on first use, then `rounds` times more,
// and fails when the process then holds more handles than before those rounds.
template <class Body>
void ExpectNoHandleLeak(Body&& body, int rounds = 200) {
  body();
  const long before = CountProcessHandles();
  {
    // The count must see a handle come, or no leak could ever be found.
    const plchook::KernelHandle probe(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    ASSERT_EQ(CountProcessHandles(), before + 1) << "the handle count misses handles";
  }
  for (int i = 0; i < rounds; ++i) body();
  const long after = CountProcessHandles();
  EXPECT_EQ(after, before) << "handles leaked: " << after - before << " over " << rounds
                           << " rounds";
}

}  // namespace plchook_test

#endif
