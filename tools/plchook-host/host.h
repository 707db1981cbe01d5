#ifndef PLCHOOK_HOST_HOST_H
#define PLCHOOK_HOST_HOST_H

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "options.h"
#include "plchook_hooks.hpp"
#include "text.h"
#include "win32_handles.h"

namespace plchook_host {

// Exit statuses shared by every command.
constexpr int kExitOk = 0;
constexpr int kExitFindings = 1;  // the command ran and found something to report
constexpr int kExitError = 2;     // bad arguments, unreadable input, DLL or hook missing

// A hook DLL loaded as the host loads it, then GetProcAddress by exported name. Paths are UTF-8.
class HookDll {
 public:
  explicit HookDll(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // Loads on first use; throws Error saying why the DLL cannot be loaded.
  HMODULE Module();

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

  // The loaded file's full path and the version of its version resource ("" when it has none).
  std::string LoadedPath();
  std::string Version();

 private:
  std::string path_;
  plchook::Module module_;
};

struct Command;

// What a command is given: the DLL, the arguments after the command's name, and itself.
struct Invocation {
  HookDll& dll;
  std::vector<std::string> args;  // UTF-8
  const Command& command;
};

using CommandFn = int (*)(Invocation&);

struct Command {
  const char* name;
  const char* synopsis;  // arguments, as the usage line shows them
  const char* summary;   // one line, for the command list
  const char* help;      // everything the command does: arguments, exit status, examples
  CommandFn run;
};

// A command's arguments (options anywhere, `--` ends them); a wrong one is a usage error.
using Arguments = plchook::lint::Options;
Arguments ParseArguments(const Invocation& call, const std::vector<std::string>& valued,
                         const std::vector<std::string>& flags);

// Throws Error with the command's usage line and why.
[[noreturn]] void Usage(const Invocation& call, const std::string& why);

// A decimal integer (an optional '-', digits; leading zeros are decimal too); throws Error naming
// `what` otherwise.
long long ParseInteger(const std::string& text, const char* what, long long min, long long max);

// Files by UTF-8 path through the wide APIs.
bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);
// The whole file; throws Error "cannot read PATH: REASON".
std::string ReadWholeFile(const std::string& path);
std::string ReadStandardInput();
// A report to standard output, or to the file `output` when one is named; throws Error
// "cannot write FILE: REASON".
void WriteOutput(const std::string& report, const std::string& output);
// The file version of a loaded module's version resource (null: this program), "" when it has
// none.
std::string ModuleVersion(HMODULE module);
// This program's full path and version.
std::wstring ToolPath();
std::string ToolVersion();

}  // namespace plchook_host

#endif
