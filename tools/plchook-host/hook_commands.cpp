// Commands for the hook surface and the project files.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "plchook.h"

namespace plchook_host {
namespace {

using NoArgHook = int32_t __cdecl();

// The eighteen hooks the host looks up, in the host's own spelling; the ten that answer a fixed
// value are marked, so `fixed` can call them without arguments.
struct HookName {
  const char* name;
  bool fixedAnswer;
};

const HookName kHooks[] = {
    {"HDllProjectOpen", false},
    {"HDllGetECIPath", false},
    {"HDllPostCompileECI", false},
    {"HDllCheckPragma", false},
    {"HDllGetIECAddressOffsetEx", false},
    {"HDllBoxProperties", false},
    {PLCHOOK_EXPORT_HDllParameterManagerHasOEMInput, false},
    {PLCHOOK_EXPORT_HDllParameterManagerOEMInput, false},
    {PLCHOOK_EXPORT_HDllPostCompile, true},
    {"HDLLPostCompileWithErrors", true},
    {"HDllPostCompileECIEx", true},
    {"HDllBeforeDownload", true},
    {"HDllCheckIECAddress", true},
    {"HDllCheckIECAddressEx", true},
    {"HDllCheckIECAddressEx2", true},
    {"HDllGetIECAddressOffset", true},
    {"HDllGetIECAddressInfo", true},
    {"HDllConfigureMemory", true},
};

void RequireArgCount(const Invocation& call, std::size_t min, std::size_t max, const char* usage) {
  if (call.args.size() < min || call.args.size() > max) throw Error(std::string("usage: ") + usage);
}

// ECI file names in `directory` (with its trailing separator), as the wildcard search yields them.
std::vector<std::string> EciNames(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA((directory + "*.ECI").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(found.cFileName);
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  return names;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos) return path.substr(0, slash + 1);
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  return "";
}

}  // namespace

int RunExports(Invocation& call) {
  RequireArgCount(call, 0, 0, "plchook-host exports");
  int missing = 0;
  for (const HookName& hook : kHooks) {
    const bool found = call.dll.Find(hook.name) != nullptr;
    if (!found) ++missing;
    std::printf("%-8s %s\n", found ? "found" : "MISSING", hook.name);
  }
  std::printf("%d of %zu hooks exported by %s\n", static_cast<int>(std::size(kHooks)) - missing,
              std::size(kHooks), call.dll.path().c_str());
  return missing == 0 ? kExitOk : kExitFindings;
}

int RunFixed(Invocation& call) {
  RequireArgCount(call, 0, 0, "plchook-host fixed");
  for (const HookName& hook : kHooks) {
    // Called with no arguments: these hooks read none.
    if (hook.fixedAnswer) {
      std::printf("%-42s -> %d\n", hook.name, call.dll.Require<NoArgHook>(hook.name)());
    }
  }
  return kExitOk;
}

int RunOffset(Invocation& call) {
  const char* usage = "plchook-host offset LETTER C0 [C1] [--flag N]";
  std::vector<std::string> positional;
  int32_t flag = 0;
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    if (call.args[i] == "--flag") {
      if (i + 1 >= call.args.size()) throw Error(std::string("usage: ") + usage);
      flag = static_cast<int32_t>(ParseInteger(call.args[++i], "--flag", INT32_MIN, INT32_MAX));
    } else {
      positional.push_back(call.args[i]);
    }
  }
  if (positional.size() < 2 || positional.size() > 3 || positional[0].size() != 1) {
    throw Error(std::string("usage: ") + usage + " (LETTER is one character)");
  }
  const unsigned char letter = static_cast<unsigned char>(positional[0][0]);
  uint16_t components[2] = {
      static_cast<uint16_t>(ParseInteger(positional[1], "C0", 0, 65535)),
      static_cast<uint16_t>(positional.size() > 2 ? ParseInteger(positional[2], "C1", 0, 65535)
                                                  : 0)};
  using OffsetHook =
      int32_t __cdecl(PlcHookUnused, PlcHookUnused, uint32_t, PlcHookUnused, PlcHookUnused,
                      uint16_t*, PlcHookUnused, int32_t, PlcHookUnused, int32_t*);
  auto* hook = call.dll.Require<OffsetHook>("HDllGetIECAddressOffsetEx");
  int32_t offset = 0;
  const int32_t result = hook(0, 0, letter, 0, 0, components, 0, flag, 0, &offset);
  std::printf("%%%c%u%s%s (flag %d): offset %d (hook returned %d)\n", letter, components[0],
              positional.size() > 2 ? "." : "",
              positional.size() > 2 ? std::to_string(components[1]).c_str() : "", flag, offset,
              result);
  return result == 1 ? kExitOk : kExitFindings;
}

int RunEciPath(Invocation& call) {
  if (call.args.size() != 2 || call.args[0] != "--project") {
    throw Error("usage: plchook-host eci-path --project PATH");
  }
  using OpenHook = int32_t __cdecl(PlcHookUnused, const char*);
  using PathHook = int32_t __cdecl(char*);
  call.dll.Require<OpenHook>("HDllProjectOpen")(0, call.args[1].c_str());
  char buffer[PLCHOOK_PATH_SIZE] = {};
  const int32_t found = call.dll.Require<PathHook>("HDllGetECIPath")(buffer);
  if (found == 1) {
    std::printf("%s\n", buffer);
    return kExitOk;
  }
  std::printf("no ECI file beside %s\n", call.args[1].c_str());
  return kExitFindings;
}

int RunCleanEci(Invocation& call) {
  RequireArgCount(call, 1, 1, "plchook-host clean-eci PATH");
  const std::string& path = call.args[0];
  using CleanHook = int32_t __cdecl(PlcHookUnused, PlcHookUnused, const char*);
  auto* hook = call.dll.Require<CleanHook>("HDllPostCompileECI");
  const std::string directory = DirectoryOf(path);
  std::vector<std::string> before = EciNames(directory);
  const int32_t result = hook(0, 0, path.c_str());
  std::vector<std::string> after = EciNames(directory);
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  int removed = 0;
  for (const std::string& name : before) {
    if (!std::binary_search(after.begin(), after.end(), name)) {
      std::printf("removed %s%s\n", directory.c_str(), name.c_str());
      ++removed;
    }
  }
  for (const std::string& name : after)
    std::printf("kept    %s%s\n", directory.c_str(), name.c_str());
  std::printf("%d ECI file(s) removed (hook returned %d)\n", removed, result);
  return kExitOk;
}

}  // namespace plchook_host
