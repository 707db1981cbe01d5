// address: the address offset writes its result and nothing beside it.
#include <windows.h>

#include <string>

#include "shared/convention.h"
#include "shared/guarded_memory.h"
#include "shared/handle_leak.h"
#include "shared/shown_text.h"
#include "shared/tested_dll.h"

namespace plchook::conform {

namespace {

// Our DLL's answers, restated here on purpose rather than taken from src/address: a validator
// compares against a model of its own, so a fault in that code cannot make both sides agree, and
// tools stay off the DLL's subsystems. Another DLL's different answers are notes, not failures.
int32_t OurOffset(uint32_t letter, uint16_t c0, uint16_t c1, int32_t flag) {
  switch (static_cast<char>(letter & 0xFF)) {
    case 'B':
      return c0;
    case 'W':
      return flag ? c0 : c0 * 2;
    case 'D':
      return flag ? c0 : c0 * 4;
    default:
      return static_cast<int32_t>(c0) * 8 + c1;
  }
}

}  // namespace

void CheckAddress(const ChildContext& context, Report& report) {
  TestedDll dll(context.dll);
  if (Unavailable(dll, report)) return;
  if (dll.Find("HDllGetIECAddressOffsetEx") == nullptr) {
    report.Skip("HDllGetIECAddressOffsetEx not exported (see the exports check)");
    return;
  }
  // The components end at a no-access page and are read-only: a read past them or a write to
  // them faults.
  GuardedBlock componentBlock(4);
  auto* components = reinterpret_cast<uint16_t*>(componentBlock.Tail(4));
  struct {
    uint32_t before[4] = {0xCDCDCDCD, 0xCDCDCDCD, 0xCDCDCDCD, 0xCDCDCDCD};
    int32_t offset = 0;
    uint32_t after[4] = {0xCDCDCDCD, 0xCDCDCDCD, 0xCDCDCDCD, 0xCDCDCDCD};
  } result;
  const uint32_t kLetters[] = {'B', 'W', 'D', 'X', 'w', 'L', 0, 0xFF, 0x5EED5E00u | 'W'};
  const uint16_t kValues[][2] = {{0, 0}, {3, 1}, {2, 5}, {65535, 65535}, {1, 9}};
  int differing = 0;
  std::string firstDifference;
  const auto callOnce = [&](uint32_t letter, const uint16_t* value, int32_t flag) {
    componentBlock.SetReadOnly(false);
    components[0] = value[0];
    components[1] = value[1];
    componentBlock.SetReadOnly(true);
    result.offset = static_cast<int32_t>(0xA5A5A5A5u);
    const CallResult call = dll.Call(
        "HDllGetIECAddressOffsetEx",
        {Untouchable(1), Untouchable(2), letter, Untouchable(4), Untouchable(5), P(components),
         Untouchable(7), static_cast<uintptr_t>(flag), Untouchable(9), P(&result.offset)},
        report);
    const std::string what = "letter " + Hex(letter) + ", components " + std::to_string(value[0]) +
                             " " + std::to_string(value[1]) + ", flag " + std::to_string(flag);
    for (int i = 0; i < 4; ++i) {
      if (result.before[i] != 0xCDCDCDCD || result.after[i] != 0xCDCDCDCD) {
        report.Fail("wrote beside the result (" + what + ")");
        return;
      }
    }
    if (result.offset == static_cast<int32_t>(0xA5A5A5A5u)) {
      report.Fail("did not write the result (" + what + ")");
      return;
    }
    const int32_t ours = OurOffset(letter, value[0], value[1], flag);
    if (result.offset != ours || call.value != 1) {
      if (differing++ == 0) {
        firstDifference = "offset " + std::to_string(result.offset) + ", result " +
                          std::to_string(call.value) + " for " + what + " (plchook: offset " +
                          std::to_string(ours) + ", result 1)";
      }
    }
  };
  for (const uint32_t letter : kLetters) {
    for (const auto& value : kValues) {
      for (const int32_t flag : {0, 1, -1}) {
        report.Step("offset of letter " + Hex(letter) + " with flag " + std::to_string(flag));
        callOnce(letter, value, flag);
        if (report.failed()) return;
      }
    }
  }
  if (differing > 0) {
    report.Note(std::to_string(differing) +
                " answer(s) differ from plchook's, first: " + firstDifference);
  }
  report.Step("address offsets 300 times, counting handles");
  ExpectNoHandleLeak(report, "HDllGetIECAddressOffsetEx", [&] { callOnce('X', kValues[3], 0); });
}

}  // namespace plchook::conform
