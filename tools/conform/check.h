// What a check is and what it gets in its child process.
#ifndef PLCHOOK_CONFORM_CHECK_H
#define PLCHOOK_CONFORM_CHECK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plchook::conform {

// The DLL under test's copy (a bare name, UTF-8, found in the child's folder, which is also its
// current directory) and the seed of every random choice.
struct ChildContext {
  std::string dll;
  std::string dllFolder;  // where the DLL under test lies, UTF-8, as the runner was given it
  uint32_t seed = 0;
  unsigned long timeoutMs = 60000;  // the runner's limit on the time between two steps
};

// The DLL under test as the runner was given it: its folder and name, UTF-8.
std::string GivenPath(const ChildContext& context);

// Tells the runner that the check is moving on: its time limit bounds the time between two of
// these, not the check's whole run. Cheap enough for every hook call.
void Progress();

// The outcome a check reports through its child's result file (child.cpp). Texts are UTF-8.
class Report {
 public:
  explicit Report(std::string resultPath) : path_(std::move(resultPath)) {}
  // What the check is doing now: a crash or a hang is reported as happening there. Progress too.
  void Step(const std::string& what);
  // Something worth telling that is not a failure.
  void Note(const std::string& what);
  // A failure; the first three make the check's reason, the rest are counted.
  void Fail(const std::string& why);
  void Skip(const std::string& why);
  bool failed() const { return failures_ > 0; }
  // Writes the verdict. Returns the child's exit status.
  int Finish();

 private:
  void Append(const std::string& line);
  std::string path_;
  std::string first_;  // the reasons shown
  std::string skip_;
  int failures_ = 0;
};

// Ends the child as a crash at `address` with exception `code` whose cause is known: the runner
// reports `cause` first. For handlers that see a fault before it becomes one.
[[noreturn]] void CrashWithCause(unsigned long code, const void* address, const std::string& cause);

using CheckFn = void (*)(const ChildContext&, Report&);

struct CheckInfo {
  const char* name;
  const char* proves;  // one line, for --list and the docs
  CheckFn run;
  bool needsStandIns;
};

// What the runner asks a child first, before any check: whether the DLL loads at all. No check
// may be named so, or the child would run the probe in its place.
constexpr const char kProbeName[] = "probe";

// The table (checks/table.cpp), in the order the checks run and are listed.
extern const CheckInfo kChecks[];
extern const std::size_t kCheckCount;
// The check named so, or null.
const CheckInfo* FindCheck(std::string_view name);

}  // namespace plchook::conform

#endif
