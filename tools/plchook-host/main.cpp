// plchook-host: loads a hook DLL the way the host does and drives its hooks from the command line.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "conform.h"
#include "host.h"

namespace plchook_host {
namespace {

const Command kCommands[] = {
    {"exports", "",
     "list the eighteen hooks, found or missing (non-zero exit while one is missing)", RunExports},
    {"fixed", "", "call every fixed-answer hook and print its answer", RunFixed},
    {"offset", "LETTER C0 [C1] [--flag N]",
     "IEC address offset of size LETTER (B, W, D; others are bits) and components C0, C1",
     RunOffset},
    {"eci-path", "--project PATH", "open project PATH and print the ECI file found beside it",
     RunEciPath},
    {"clean-eci", "PATH", "remove the ECI files beside PATH not named after its stem; list them",
     RunCleanEci},
    {"check-pragma", "TEXT | --file F | -",
     "check one pragma text (argument, file or standard input); print each record and the result",
     RunCheckPragma},
    {"lint", "[--format text|json] FILE...",
     "check every pragma {...} of IEC 61131-3 source files; FILE:LINE:COL findings, a summary",
     RunLint},
    {"edit-box", "TEXT",
     "edit TEXT in notepad.exe (through tmp.xml in the current directory); print what was saved",
     RunEditBox},
    {"oem-input", "TYPE TEXT1 TEXT2",
     "if list TYPE has an OEM input, show ParameterManager.dll's dialog; print the text received",
     RunOemInput},
    {"conform", "[--dll PATH] [--seed N] [--only CHECK,...] [--timeout-ms N] [--format F]",
     "run every check against the hook DLL, each in a child process; conform --list: the checks",
     RunConform},
};

std::string DefaultDllPath() {
  char self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, n < MAX_PATH ? n : 0);
  const std::size_t slash = path.find_last_of("\\/");
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "plchook.dll";
}

void PrintHelp() {
  std::printf(
      "usage: plchook-host [--dll PATH] COMMAND [ARGS]\n"
      "Loads a hook DLL as the host does (LoadLibraryA, GetProcAddress by exported name) and\n"
      "calls its hooks.\n\n"
      "  --dll PATH   the hook DLL (default: plchook.dll beside plchook-host.exe)\n"
      "  --help       this text\n\ncommands:\n");
  for (const Command& c : kCommands) {
    std::printf("  %s %s\n      %s\n", c.name, c.synopsis, c.summary);
  }
  std::printf("\nexit status: 0 done, 1 findings or missing hooks, 2 errors\n");
}

int Main(int argc, char** argv) {
  std::string dllPath = DefaultDllPath();
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return kExitOk;
    }
    if (arg == "--dll") {
      if (i + 1 >= argc) throw Error("--dll needs a path");
      dllPath = argv[++i];
      continue;
    }
    break;
  }
  if (i >= argc) throw Error("no command given; try --help");
  const std::string name = argv[i++];
  for (const Command& c : kCommands) {
    if (name != c.name) continue;
    HookDll dll(dllPath);
    Invocation call{dll, std::vector<std::string>(argv + i, argv + argc)};
    for (const std::string& arg : call.args) {
      if (arg == "--help") {
        std::printf("usage: plchook-host [--dll PATH] %s %s\n  %s\n", c.name, c.synopsis,
                    c.summary);
        return kExitOk;
      }
    }
    return c.run(call);
  }
  throw Error("unknown command '" + name + "'; try --help");
}

}  // namespace

long long ParseInteger(const std::string& text, const char* what, long long min, long long max) {
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0' || errno == ERANGE || value < min || value > max) {
    throw Error(std::string(what) + " must be an integer from " + std::to_string(min) + " to " +
                std::to_string(max) + ", not '" + text + "'");
  }
  return value;
}

}  // namespace plchook_host

int main(int argc, char** argv) {
  try {
    return plchook_host::Main(argc, argv);
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "plchook-host: %s\n", e.what());
    return plchook_host::kExitError;
  }
}
