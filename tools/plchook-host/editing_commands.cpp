// Commands for the interactive hooks: the box properties edit and the parameter manager's input.
#include <windows.h>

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

// Called only when the edit phase did not return 1, so 1 has no case here and would fall to the
// default.
const char* EditFailure(int32_t result) {
  switch (result) {
    case 0:
      return "nothing done: tmp.xml could not be created in the current directory";
    case 2:
      return "notepad.exe could not be started, or tmp.xml could not be opened afterwards";
    default:
      return "unexpected result";
  }
}

}  // namespace

// Calls the same hook twice with the same text. The first call has a null buffer, runs the editor
// and reports a size; the second has a buffer of that size and collects the result. A return other
// than 1 from either call ends the command with kExitFindings.
int RunEditBox(Invocation& call) {
  const Arguments args = ParseArguments(call, {}, {});
  if (args.positional.size() != 1) Usage(call, "one TEXT expected");
  auto* hook = call.dll.Require<hooks::HDllBoxProperties>();
  // Both phases must see the same pointer.
  const std::string text = Utf8ToAnsi(args.positional[0], "TEXT");

  int32_t size = 0;
  const int32_t edited = hook(0, 0, text.c_str(), nullptr, &size);
  if (edited != 1) {
    PrintError("edit phase returned %d: %s\n", edited, EditFailure(edited));
    return kExitFindings;
  }
  PrintError("edit phase returned 1: the edited text needs %d bytes\n", size);

  // Sized from what the edit phase stored in `size`, so it can be allocated only after that phase
  // has returned 1.
  std::vector<char> buffer(static_cast<std::size_t>(size));
  const int32_t fetched = hook(0, 0, text.c_str(), buffer.data(), &size);
  if (fetched != 1) {
    PrintError("fetch phase returned %d\n", fetched);
    return kExitFindings;
  }
  // The text as the editor left it, line ends included.
  const std::string saved = AnsiToUtf8(buffer.data());
  Write(stdout, saved);
  return kExitOk;
}

// Asks the DLL whether the list type has an OEM input, then runs that input only on the answer 1.
// The strings are not const because both hooks are given writable pointers from data().
int RunOemInput(Invocation& call) {
  const Arguments args = ParseArguments(call, {}, {});
  if (args.positional.size() != 3) Usage(call, "TYPE, TEXT1 and TEXT2 expected");
  std::string type = Utf8ToAnsi(args.positional[0], "TYPE");
  std::string text1 = Utf8ToAnsi(args.positional[1], "TEXT1");
  std::string text2 = Utf8ToAnsi(args.positional[2], "TEXT2");
  // Both hooks are looked up before either is called, so a DLL lacking one of them throws before
  // anything is printed.
  auto* hasOemInput = call.dll.Require<hooks::HDllParameterManagerHasOEMInput>();
  auto* oemInput = call.dll.Require<hooks::HDllParameterManagerOEMInput>();

  const long offered = hasOemInput(nullptr, type.data());
  Print("list type '%s': %s (HasOEMInput returned %ld)\n", args.positional[0].c_str(),
        offered == 1 ? "OEM input offered" : "no OEM input", offered);
  // The host runs the input only for the types that have one.
  if (offered != 1) return kExitFindings;

  // Starts as null so that a hook which leaves it alone is reported as "no text received". The
  // text is printed only when the hook returned 1 and also set this pointer.
  char* received = nullptr;
  const long result = oemInput(nullptr, 0, nullptr, nullptr, text1.data(), text2.data(), &received);
  Print("OEMInput returned %ld\n", result);
  if (result == 1 && received != nullptr) {
    Print("text received: \"%s\"\n", AnsiToUtf8(received).c_str());
  } else {
    Print("no text received\n");
  }
  return result == 1 ? kExitOk : kExitFindings;
}

}  // namespace plchook_host
