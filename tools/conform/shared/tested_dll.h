// The DLL under test as a check holds it: loaded by name, its hooks called as the host calls
// them, each call watched.
#ifndef PLCHOOK_CONFORM_SHARED_TESTED_DLL_H
#define PLCHOOK_CONFORM_SHARED_TESTED_DLL_H

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "check.h"
#include "shared/convention.h"
#include "shared/hook_table.h"

namespace plchook::conform {

// A hook call slower than a host's window can bear: 100 ms, in each of 3 calls in a row of the
// same hook, so that a busy machine's pause now and then is not taken for a slow hook.
constexpr double kSlowCallSeconds = 0.1;
constexpr int kSlowCallsInARow = 3;

// Thrown by a call found slow, after it failed the report: the check ends there, rather than run
// out at that pace. Not a std::exception, so that no check's own handler takes it.
struct SlowCallEnd {};

// A hook's 32-bit arguments, in the order of its parameters.
using Args = std::vector<uintptr_t>;

// A pointer, or a text's bytes, as one argument.
template <class T>
uintptr_t P(T* pointer) {
  return reinterpret_cast<uintptr_t>(pointer);
}
inline uintptr_t P(const std::string& text) { return reinterpret_cast<uintptr_t>(text.c_str()); }

// The DLL under test, loaded by name from the child's folder, its hooks found by exported name.
// Hook calls are watched for faults in the memory a WatchedMemory describes.
class TestedDll {
 public:
  explicit TestedDll(const std::string& name, bool reportConvention = false);
  bool loaded() const { return module_ != nullptr; }
  DWORD loadError() const { return loadError_; }
  HMODULE module() const { return module_; }
  const std::wstring& path() const { return path_; }
  // Null when not exported.
  void* Find(const HookEntry& hook) const;
  void* Find(const char* function) const { return Find(HookNamed(function)); }
  // Calls the hook with these 32-bit arguments through the convention-checking thunk; a change
  // of the process state (ProcessState) is a fault of the call too, and is put back. With
  // `reportConvention` set, a fault fails `report`, once per hook, by name; the other checks
  // leave that to the checks made for it. A hook not exported gives the fault "not exported".
  // A call of kSlowCallsInARow in a row that each take kSlowCallSeconds or more (by the clock: a
  // hook that sleeps freezes the host's window as well) fails `report` as slow, naming the hook
  // and its time, and throws SlowCallEnd.
  CallResult Call(const char* function, std::initializer_list<uintptr_t> args, Report& report);
  CallResult Call(const HookEntry& hook, const Args& args, Report& report);
  // A call that waits for the user by design (the editor, the dialog), as the host lets it: not
  // judged slow.
  CallResult CallWaiting(const char* function, std::initializer_list<uintptr_t> args,
                         Report& report);

 private:
  // Never freed: held to the child's end, as the host holds it for its session, so that what an
  // unload leaves running is the load check's to find, not every check's.
  std::wstring path_;
  HMODULE module_;
  DWORD loadError_;
  bool reportConvention_;
  std::vector<std::string> reportedFaults_;
  // Per hook: how many calls in a row were slow, and the fastest of them.
  struct SlowRun {
    int calls = 0;
    double fastest = 0;
  };
  std::map<std::string, SlowRun> slowRuns_;
  bool judgeTime_ = true;
};

// Fails the report when the DLL did not load, or skips the check when its DllMain refused (the
// load check's failure); true then.
bool Unavailable(const TestedDll& dll, Report& report);

}  // namespace plchook::conform

#endif
