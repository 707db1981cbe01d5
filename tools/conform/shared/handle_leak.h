// Handles counted around many rounds of the same calls.
#ifndef PLCHOOK_CONFORM_SHARED_HANDLE_LEAK_H
#define PLCHOOK_CONFORM_SHARED_HANDLE_LEAK_H

#include <string>

#include "check.h"
#include "support/process_counts.h"

namespace plchook::conform {

// Runs `body` once to settle what the system opens on first use, then `rounds` times, and fails
// the report when the process holds more handles than before.
template <class Body>
void ExpectNoHandleLeak(Report& report, const char* what, Body&& body, int rounds = 300) {
  body();
  const long before = plchook::CountProcessHandles();
  for (int i = 0; i < rounds; ++i) body();
  const long after = plchook::CountProcessHandles();
  if (after > before) {
    report.Fail(std::to_string(after - before) + " handle(s) more after " + std::to_string(rounds) +
                " rounds of " + what);
  }
}

}  // namespace plchook::conform

#endif
