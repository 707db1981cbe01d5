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

namespace hooks = plchook::hooks;

// The fixed-answer hooks read no argument, so they are called with none.
using NoArgHook = int32_t __cdecl();

void RequireArgCount(const Invocation& call, std::size_t min, std::size_t max, const char* usage) {
  if (call.args.size() < min || call.args.size() > max) throw Error(std::string("usage: ") + usage);
}

// ECI file names in `directory` (with its trailing separator), as the wildcard search yields them.
std::vector<std::string> EciNames(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const plchook::FindHandle search(::FindFirstFileA((directory + "*.ECI").c_str(), &found));
  if (!search) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(found.cFileName);
  } while (::FindNextFileA(search.get(), &found));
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
  for (const hooks::HookInfo& hook : hooks::kHooks) {
    const bool found = call.dll.Find(hook.exportName) != nullptr;
    if (!found) ++missing;
    std::printf("%-8s %s\n", found ? "found" : "MISSING", hook.exportName);
  }
  std::printf("%d of %zu hooks exported by %s\n", static_cast<int>(hooks::kHookCount) - missing,
              hooks::kHookCount, call.dll.path().c_str());
  return missing == 0 ? kExitOk : kExitFindings;
}

int RunFixed(Invocation& call) {
  RequireArgCount(call, 0, 0, "plchook-host fixed");
  for (const hooks::HookInfo& hook : hooks::kHooks) {
    if (hook.fixed()) {
      std::printf("%-42s -> %d\n", hook.exportName,
                  call.dll.Require<NoArgHook>(hook.exportName)());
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
  auto* hook = call.dll.Require<hooks::HDllGetIECAddressOffsetEx>();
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
  call.dll.Require<hooks::HDllProjectOpen>()(0, call.args[1].c_str());
  char buffer[PLCHOOK_PATH_SIZE] = {};
  const int32_t found = call.dll.Require<hooks::HDllGetECIPath>()(buffer);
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
  auto* hook = call.dll.Require<hooks::HDllPostCompileECI>();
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
