#ifndef PLCHOOK_HOST_CONFORM_H
#define PLCHOOK_HOST_CONFORM_H

#include <cstdint>
#include <string>

#include "host.h"

namespace plchook_host {

// plchook-host conform: runs every check against a hook DLL, each in a child process of its own.
int RunConform(Invocation& call);

namespace conform {

// What a check gets in its child: the DLL under test's copy (a bare name, found in the child's
// folder, which is also its current directory) and the seed of every random choice.
struct ChildContext {
  std::string dll;
  uint32_t seed = 0;
};

// Tells the runner that the check is moving on: its time limit bounds the time between two of
// these, not the check's whole run. Cheap enough for every hook call.
void Progress();

// The outcome a check reports through its child's result file (conform_child.cpp).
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

using CheckFn = void (*)(const ChildContext&, Report&);

struct CheckInfo {
  const char* name;
  const char* proves;  // one line for --help and the docs
  CheckFn run;
  bool needsStandIns;
};

// In the order they run and are listed.
extern const CheckInfo kChecks[];
extern const std::size_t kCheckCount;

// The checks (conform_checks.cpp, conform_editing.cpp).
void CheckLoad(const ChildContext& context, Report& report);
void CheckExports(const ChildContext& context, Report& report);
void CheckCallingConvention(const ChildContext& context, Report& report);
void CheckFixedAnswers(const ChildContext& context, Report& report);
void CheckJunk(const ChildContext& context, Report& report);
void CheckPragma(const ChildContext& context, Report& report);
void CheckAddress(const ChildContext& context, Report& report);
void CheckProjectFiles(const ChildContext& context, Report& report);
void CheckEditing(const ChildContext& context, Report& report);

}  // namespace conform
}  // namespace plchook_host

#endif
