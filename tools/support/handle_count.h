#ifndef PLCHOOK_SUPPORT_HANDLE_COUNT_H
#define PLCHOOK_SUPPORT_HANDLE_COUNT_H

#include <gtest/gtest.h>
#include <windows.h>

#include "support/process_counts.h"
#include "win32_handles.h"

namespace plchook_test {

using plchook::CountProcessHandles;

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
