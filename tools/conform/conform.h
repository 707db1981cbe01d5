// conform: checks a hook DLL for what would harm the host before the host loads it, each check in
// a child process of its own. plchook-host's conform command reads the options and calls this.
#ifndef PLCHOOK_CONFORM_CONFORM_H
#define PLCHOOK_CONFORM_CONFORM_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace plchook::conform {

// A run that cannot start: an unknown check or format, a DLL that cannot be loaded, no folder
// for the checks. The command reports it as a usage or load error.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr unsigned long kDefaultTimeoutMs = 60000;

struct RunOptions {
  std::string dll;  // UTF-8, as given
  uint32_t seed = 0;
  bool seedGiven = false;
  std::vector<std::string> only;
  std::vector<std::string> skip;
  unsigned long timeoutMs = kDefaultTimeoutMs;
  std::string format = "text";
};

struct RunResult {
  std::string report;                   // UTF-8, every line ended by LF
  std::vector<std::string> notChecked;  // the checks that could not run
  int failed = 0;
};

// Runs the checks asked for, in the order of the table.
RunResult Run(RunOptions options);

// What the runner hands the child it starts, as hidden options of the conform command.
struct ChildOptions {
  std::string check;
  std::string dll;        // the copy's bare name, in the child's folder
  std::string dllFolder;  // where the DLL under test came from
  std::string result;     // the file the child writes its verdict to
  std::string progress;   // the name of the shared progress count
  uint32_t seed = 0;
  unsigned long timeoutMs = kDefaultTimeoutMs;
};
// The child's exit status.
int RunChild(const ChildOptions& options);

// The checks' names in order, ", "-separated; "  NAME  WHAT IT PROVES" lines.
std::string CheckNames();
std::string CheckDescriptions();
// The names of a comma-separated list; throws Error for one that is no check.
std::vector<std::string> ChecksNamed(const std::string& list);
// "text, json or junit", with " (default)" after the default's when asked; RequireFormat throws
// Error for a format that is none of them.
std::string FormatNames(bool markDefault = false);
void RequireFormat(const std::string& format);

}  // namespace plchook::conform

#endif
