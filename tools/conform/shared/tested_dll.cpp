#include "shared/tested_dll.h"

#include <cstdio>

#include "image/load_failure.h"
#include "shared/fault_watch.h"
#include "shared/process_state.h"
#include "text.h"

namespace plchook::conform {

TestedDll::TestedDll(const std::string& name, bool reportConvention)
    : path_(plchook_host::Utf8ToWide(name)),
      module_(::LoadLibraryW(path_.c_str())),
      loadError_(module_ ? 0 : ::GetLastError()),
      reportConvention_(reportConvention) {}

bool Unavailable(const TestedDll& dll, Report& report) {
  if (!dll.loaded()) {
    if (dll.loadError() == ERROR_DLL_INIT_FAILED) {
      report.Skip("DllMain refused to load (see the load check)");
    } else {
      report.Fail("cannot load the DLL: " +
                  LoadFailure(dll.path(), dll.loadError(), DependencyFolders(std::wstring())));
    }
    return true;
  }
  return false;
}

void* TestedDll::Find(const HookEntry& hook) const {
  return module_ ? reinterpret_cast<void*>(::GetProcAddress(module_, hook.exportName)) : nullptr;
}

CallResult TestedDll::Call(const HookEntry& hook, const Args& args, Report& report) {
  void* fn = Find(hook);
  if (fn == nullptr) {
    CallResult missing;
    missing.fault = "not exported";
    return missing;
  }
  const ProcessState before = ProcessState::Now();
  CallResult result;
  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  {
    const CallingHook calling(hook.function);
    result = CheckedCall(fn, args.data(), args.size());
  }
  ::QueryPerformanceCounter(&end);
  const double seconds =
      static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  const std::string changed = ProcessState::Now().ChangedFrom(before);
  if (!changed.empty()) {
    result.fault += (result.fault.empty() ? "" : "; ") + changed;
    before.Restore();
  }
  Progress();
  if (reportConvention_ && !result.fault.empty()) {
    bool seen = false;
    for (const std::string& name : reportedFaults_) seen = seen || name == hook.function;
    if (!seen) {
      reportedFaults_.push_back(hook.function);
      report.Fail(std::string(hook.function) + " " + result.fault);
    }
  }
  if (judgeTime_) {
    SlowRun& run = slowRuns_[hook.function];
    if (seconds < kSlowCallSeconds) {
      run = SlowRun();
    } else {
      run.fastest = run.calls == 0 || seconds < run.fastest ? seconds : run.fastest;
      if (++run.calls == kSlowCallsInARow) {
        char took[32];
        std::snprintf(took, sizeof took, "%.2f", run.fastest);
        report.Fail(std::string(hook.function) + " is slow: " + took + " s per call or more, " +
                    std::to_string(kSlowCallsInARow) + " calls in a row of " +
                    std::to_string(static_cast<int>(kSlowCallSeconds * 1000)) +
                    " ms or more; the host's window does not answer for as long at each call");
        throw SlowCallEnd();
      }
    }
  }
  return result;
}

CallResult TestedDll::CallWaiting(const char* function, std::initializer_list<uintptr_t> args,
                                  Report& report) {
  judgeTime_ = false;
  try {
    CallResult result = Call(function, args, report);
    judgeTime_ = true;
    return result;
  } catch (...) {
    judgeTime_ = true;
    throw;
  }
}

CallResult TestedDll::Call(const char* function, std::initializer_list<uintptr_t> args,
                           Report& report) {
  return Call(HookNamed(function), Args(args), report);
}

}  // namespace plchook::conform
