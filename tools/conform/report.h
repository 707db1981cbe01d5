// A run's outcome per check, and the reports made of it.
#ifndef PLCHOOK_CONFORM_REPORT_H
#define PLCHOOK_CONFORM_REPORT_H

#include <string>
#include <vector>

#include "check.h"
#include "conform.h"

namespace plchook::conform {

struct Outcome {
  const CheckInfo* check = nullptr;
  std::string status;  // pass, fail, skip
  std::string reason;
  std::vector<std::string> notes;
  double seconds = 0;
  bool timedOut = false;
  // How the child ended when it wrote no verdict: its crash ("access violation (C0000005 at
  // 0x...)"), else its exit code.
  std::string crash;
  unsigned long exitCode = 0;
  bool verdict = false;  // the child wrote one
};

struct Tally {
  int passed = 0;
  int failed = 0;
  int skipped = 0;
};

// The command that runs the same check again, with the same seed.
std::string Replay(const RunOptions& options, const char* check);

// The whole report in `options.format`, UTF-8.
std::string WriteReport(const RunOptions& options, const std::vector<Outcome>& outcomes,
                        const Tally& tally);

}  // namespace plchook::conform

#endif
