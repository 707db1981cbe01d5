// Commands for the hook surface and the project files.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "plchook.h"
#include "text.h"

namespace plchook_host {
namespace {

namespace hooks = plchook::hooks;

// The fixed-answer hooks read no argument, so they are called with none.
using NoArgHook = int32_t __cdecl();

// Passes empty option lists to ParseArguments, so with these lists no option is known to the
// parser either, and then refuses positional arguments.
void RequireNoArguments(const Invocation& call) {
  const Arguments args = ParseArguments(call, {}, {});
  if (!args.positional.empty()) Usage(call, "no arguments expected");
}

// A project path as the hooks take it: the ANSI code page, shorter than their path buffers, in
// a folder that exists. Returns the ANSI bytes; `folder` gets the UTF-8 folder with separator.
std::string ProjectPath(const std::string& path, std::string& folder) {
  // The folder keeps its separator, so folder plus a file name is a usable path. "C:\p\a.pro"
  // gives "C:\p\", "C:a.pro" gives "C:" (the current folder of that drive), and "a.pro" gives an
  // empty folder, which is checked as ".".
  const std::size_t slash = path.find_last_of("\\/");
  folder = slash != std::string::npos           ? path.substr(0, slash + 1)
           : path.size() >= 2 && path[1] == ':' ? path.substr(0, 2)
                                                : std::string();
  if (!IsDirectory(folder.empty() ? "." : folder)) {
    throw Error("no such folder: " + (folder.empty() ? std::string(".") : folder));
  }
  std::string ansi = Utf8ToAnsi(path, "the path");
  // The limit is checked on the ANSI bytes, not the UTF-8 ones, because the hooks receive the ANSI
  // form. The comparison is >= so that one byte is left for the terminating NUL.
  if (ansi.size() >= PLCHOOK_PATH_SIZE) {
    throw Error("the path is " + std::to_string(ansi.size()) + " bytes long; the hooks take " +
                std::to_string(PLCHOOK_PATH_SIZE - 1) + " at most");
  }
  return ansi;
}

// The ECI files in `folder`: own names ending in ".ECI" in any case, no folders.
std::vector<std::string> EciNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const plchook::FindHandle search(::FindFirstFileW(Utf8ToWide(folder + "*.ECI").c_str(), &found));
  // A search that cannot start, whether nothing matches or the folder cannot be read, gives an
  // empty list and no error.
  if (!search) return names;
  do {
    const std::wstring name = found.cFileName;
    // Windows matches the pattern against 8.3 short names too, so "*.ECI" can also return a file
    // with a longer extension such as "a.ecix". Testing the last four characters of the long name
    // drops those.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && name.size() >= 4 &&
        ::CompareStringOrdinal(name.c_str() + name.size() - 4, 4, L".ECI", 4, TRUE) == CSTR_EQUAL) {
      names.push_back(WideToUtf8(name));
    }
  } while (::FindNextFileW(search.get(), &found));
  // RunCleanEci runs a binary search over this list, so the order is needed for correct results
  // and not just for tidy output.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Looks up each entry of kHooks without calling it. The first lookup loads the DLL, so one that
// cannot be loaded throws here instead of being listed as all missing.
int RunExports(Invocation& call) {
  RequireNoArguments(call);
  int missing = 0;
  for (const hooks::HookInfo& hook : hooks::kHooks) {
    const bool found = call.dll.Find(hook.exportName) != nullptr;
    if (!found) ++missing;
    Print("%-8s %s\n", found ? "found" : "MISSING", hook.exportName);
  }
  Print("%d of %zu hooks exported by %s\n", static_cast<int>(hooks::kHookCount) - missing,
        hooks::kHookCount, call.dll.path().c_str());
  return missing == 0 ? kExitOk : kExitFindings;
}

// Calls just the hooks whose table entry is marked fixed. With __cdecl the caller cleans the
// stack, so calling without arguments leaves it balanced. A fixed hook that is not exported
// throws, after the lines before it have been printed.
int RunFixed(Invocation& call) {
  RequireNoArguments(call);
  for (const hooks::HookInfo& hook : hooks::kHooks) {
    if (hook.fixed()) {
      Print("%-42s -> %d\n", hook.exportName, call.dll.Require<NoArgHook>(hook.exportName)());
    }
  }
  return kExitOk;
}

int RunOffset(Invocation& call) {
  const Arguments args = ParseArguments(call, {"--flag"}, {});
  if (args.positional.size() < 2 || args.positional.size() > 3) {
    Usage(call, "LETTER and C0 expected, C1 optional");
  }
  const std::string letterText = Utf8ToAnsi(args.positional[0], "LETTER");
  // The length is checked after conversion, so a character that takes two bytes in UTF-8 is
  // accepted when the ANSI code page has it as one byte.
  if (letterText.size() != 1) Usage(call, "LETTER is one single-byte character");
  const int32_t flag = args.values.count("--flag") != 0
                           ? static_cast<int32_t>(ParseInteger(args.values.at("--flag"), "--flag",
                                                               INT32_MIN, INT32_MAX))
                           : 0;
  const bool hasC1 = args.positional.size() > 2;
  // The hook gets two components in either case. Without C1 the second is 0, and the printed
  // address leaves it out: "M 4" prints %M4, while "M 4 0" prints %M4.0. ParseInteger limits both
  // to 0..65535, so the casts to uint16_t lose nothing.
  uint16_t components[2] = {
      static_cast<uint16_t>(ParseInteger(args.positional[1], "C0", 0, 65535)),
      static_cast<uint16_t>(hasC1 ? ParseInteger(args.positional[2], "C1", 0, 65535) : 0)};
  auto* hook = call.dll.Require<hooks::HDllGetIECAddressOffsetEx>();
  // The unsigned cast keeps a letter above 127 from turning negative where char is signed.
  const unsigned char letter = static_cast<unsigned char>(letterText[0]);
  int32_t offset = 0;
  const int32_t result = hook(0, 0, letter, 0, 0, components, 0, flag, 0, &offset);
  const std::string address = "%" + AnsiToUtf8(letterText) + std::to_string(components[0]) +
                              (hasC1 ? "." + std::to_string(components[1]) : std::string());
  Print("%s (flag %d): offset %d (hook returned %d)\n", address.c_str(), flag, offset, result);
  return result == 1 ? kExitOk : kExitFindings;
}

int RunEciPath(Invocation& call) {
  const Arguments args = ParseArguments(call, {}, {});
  if (args.positional.size() != 1) Usage(call, "one PATH expected");
  std::string folder;
  const std::string path = ProjectPath(args.positional[0], folder);
  // The path query below takes only an output buffer, so the project has to be named to the DLL by
  // this call first. Both calls reach the same loaded module because HookDll keeps it.
  call.dll.Require<hooks::HDllProjectOpen>()(0, path.c_str());
  char buffer[PLCHOOK_PATH_SIZE] = {};
  const int32_t found = call.dll.Require<hooks::HDllGetECIPath>()(buffer);
  if (found == 1) {
    Print("%s\n", AnsiToUtf8(buffer).c_str());
    return kExitOk;
  }
  Print("no ECI file beside %s\n", args.positional[0].c_str());
  return kExitFindings;
}

// Lists the ECI files before and after the hook runs and reports the difference, so the output
// shows what really happened in the folder. With --dry-run the hook is neither looked up nor
// called, and the second list is worked out here.
int RunCleanEci(Invocation& call) {
  const Arguments args = ParseArguments(call, {}, {"--dry-run"});
  if (args.positional.size() != 1) Usage(call, "one PATH expected");
  std::string folder;
  const std::string path = ProjectPath(args.positional[0], folder);
  const std::vector<std::string> before = EciNames(folder);
  std::vector<std::string> after;
  int32_t result = 0;
  if (args.Has("--dry-run")) {
    // The hook's rule: names not beginning with the stem go, the file PATH names stays.
    const std::string name = args.positional[0].substr(folder.size());
    // find_last_of gives npos for a name without a dot, and min then takes the whole name as the
    // stem. "a.b.pro" has the stem "a.b". An empty stem, as from ".pro", matches each name, so all
    // are kept.
    const std::string stem = name.substr(0, std::min(name.size(), name.find_last_of('.')));
    for (const std::string& eci : before) {
      const std::wstring a = Utf8ToWide(eci), b = Utf8ToWide(name);
      const bool same = ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                               static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
      // The stem comparison is case-sensitive and the comparison with the full name is not. For
      // PATH "x.eci", the file "X.ECI" fails the stem test but is kept as the same name. A name
      // shorter than the stem just compares unequal.
      if (eci.compare(0, stem.size(), stem) == 0 || same) after.push_back(eci);
    }
  } else {
    result = call.dll.Require<hooks::HDllPostCompileECI>()(0, 0, path.c_str());
    after = EciNames(folder);
  }
  const char* removedWord = args.Has("--dry-run") ? "would remove" : "removed";
  int removed = 0;
  for (const std::string& name : before) {
    // `after` is sorted in both modes: EciNames sorts it, and the dry run picks names from the
    // sorted `before` without changing their order.
    if (!std::binary_search(after.begin(), after.end(), name)) {
      Print("%s %s%s\n", removedWord, folder.c_str(), name.c_str());
      ++removed;
    }
  }
  for (const std::string& name : after) Print("kept %s%s\n", folder.c_str(), name.c_str());
  if (args.Has("--dry-run")) {
    Print("%d ECI file(s) would be removed (dry run: nothing deleted)\n", removed);
  } else {
    Print("%d ECI file(s) removed (hook returned %d)\n", removed, result);
  }
  // The hook's return value is only printed. It does not affect the exit status.
  return kExitOk;
}

}  // namespace plchook_host
