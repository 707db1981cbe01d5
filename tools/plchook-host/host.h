#ifndef PLCHOOK_HOST_HOST_H
#define PLCHOOK_HOST_HOST_H

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "plchook_hooks.hpp"
#include "win32_handles.h"

namespace plchook_host {

// Exit statuses shared by every command.
constexpr int kExitOk = 0;
constexpr int kExitFindings = 1;  // the command ran and found something to report
constexpr int kExitError = 2;     // bad arguments, unreadable input, DLL or hook missing

// Thrown by commands; main prints "plchook-host: <what>" on one line and exits with kExitError.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A hook DLL loaded as the host loads it: LoadLibraryA, then GetProcAddress by exported name.
class HookDll {
 public:
  explicit HookDll(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // Loads on first use; throws Error when the DLL cannot be loaded.
  HMODULE Module() {
    if (!module_) {
      module_.reset(::LoadLibraryA(path_.c_str()));
      if (!module_) {
        throw Error("cannot load " + path_ + " (error " + std::to_string(::GetLastError()) + ")");
      }
    }
    return module_.get();
  }

  // The export `name`, or null.
  FARPROC Find(const char* name) { return ::GetProcAddress(Module(), name); }

  // The export `name` as a function of type Fn; throws Error when it is missing.
  template <class Fn>
  Fn* Require(const char* name) {
    FARPROC proc = Find(name);
    if (proc == nullptr) throw Error(path_ + " does not export " + name);
    return reinterpret_cast<Fn*>(reinterpret_cast<void*>(proc));
  }

  // The hook `Hook` (a tag of plchook::hooks), typed as the header declares it.
  template <class Hook>
  typename Hook::Fn* Require() {
    return Require<typename Hook::Fn>(Hook::kExport);
  }

 private:
  std::string path_;
  plchook::Module module_;
};

// What a command is given: the DLL and the arguments after the command's name.
struct Invocation {
  HookDll& dll;
  std::vector<std::string> args;
};

using CommandFn = int (*)(Invocation&);

struct Command {
  const char* name;
  const char* synopsis;  // arguments, as shown by --help
  const char* summary;   // one line
  CommandFn run;
};

// Parses a decimal or 0x-prefixed integer argument; throws Error naming `what` otherwise.
long long ParseInteger(const std::string& text, const char* what, long long min, long long max);

}  // namespace plchook_host

#endif
