// pragma: seeded and hard texts before a no-access page, the records fenced by canaries.
#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "shared/convention.h"
#include "shared/fault_watch.h"
#include "shared/guarded_memory.h"
#include "shared/handle_leak.h"
#include "shared/random.h"
#include "shared/shown_text.h"
#include "shared/tested_dll.h"

namespace plchook::conform {

namespace {

// Feeds HDllCheckPragma a list of hard and randomly assembled texts and checks what it writes,
// byte by byte. CallPragma places a text in guarded memory, refills the record area with canaries,
// makes the call, and then checks the count before the records. CheckPragma calls it twice per
// text and compares the two outcomes, so an answer that depends on an earlier call shows up. One
// Random object supplies the hard texts first and the seeded ones after, so the order of its draws
// decides which texts a seed gives.
constexpr std::size_t kRecordBytes = sizeof(PragmaMessage);
constexpr std::size_t kRecordCount = PLCHOOK_PRAGMA_MAX_MESSAGES;

const char* const kPragmaTokens[] = {
    "parameter list",
    "instance list",
    "template=ARRAY",
    "Template=array",
    "subindex=",
    "basesubindex=",
    "SelectText=\"",
    "selecttext=\"",
    "MinIntern=",
    "MaxIntern=",
    "MIN=",
    "MAX=",
    "min=",
    "value=",
    "value='",
    "VALUE=",
    "TRUE",
    "FALSE",
    "true",
    "\"",
    "'",
    ":",
    ";",
    " ",
    "  ",
    "\t",
    "\r\n",
    "\n",
    "0",
    "1",
    "2",
    "5",
    "-",
    "+",
    "-3",
    "65535",
    "99999999999999999999",
    "x",
    "abc",
    "1:On",
    "2:Off",
    "{",
    "}",
    "\xE4",
    "\xFC\xDF",
    "\x81\x5C",
    "\xFF",
};

std::string SeededPragma(Random& random) {
  std::string text;
  const uint32_t tokens = random.Below(24);
  for (uint32_t i = 0; i < tokens; ++i) {
    text += kPragmaTokens[random.Below(sizeof kPragmaTokens / sizeof kPragmaTokens[0])];
  }
  return text;
}

std::vector<std::pair<std::string, std::string>> HardPragmas(Random& random) {
  std::vector<std::pair<std::string, std::string>> texts = {
      {"empty", ""},
      {"no keys", "nothing to see here"},
      {"a key at the very end", "parameter list subindex="},
      {"an open quote at the very end", "MIN=\""},
      {"an open SelectText list at the very end", "SelectText=\"1:On;2:Of"},
      {"a boolean cut short", "value=\"TRU"},
      {"every rule at once",
       "parameter list instance list template=ARRAY subindex=1 basesubindex=2 "
       "SelectText=\"1:a\n2:b\" MinIntern=x MaxIntern= MIN= MAX=\"\" value=TRUEX"},
  };
  std::string high;
  // Each byte lies between 0x80 and 0xFF, so none is a NUL that would end the text early.
  for (int i = 0; i < 300; ++i) high += static_cast<char>(0x80 + random.Below(0x80));
  texts.emplace_back("bytes above 127", "MIN=\xE4" + high + "MAX=\xFF\"");
  std::string big;
  while (big.size() < 64 * 1024) big += SeededPragma(random) + " ";
  // The loop adds at least one space per round, so it ends even when a seeded text is empty. The
  // cut to exactly 65,536 bytes may fall inside a token.
  big.resize(64 * 1024);
  texts.emplace_back("64 KiB", big);
  // The 65,496 filler bytes and the 26 bytes of keys make 65,522, which stays within 64 KiB and
  // puts the last key right at the end of the text.
  std::string bigKeys(64 * 1024 - 40, 'x');
  texts.emplace_back("64 KiB with the keys at its end", bigKeys + "SelectText=\"1:a MIN=3 MAX=");
  return texts;
}

struct PragmaOutcome {
  int32_t result = 0;
  int32_t count = 0;
  std::string records;  // code, flag and message of each record within the count
};

// The memory a call gets: the text ends right before a no-access page, in read-only memory; the
// records end right before another, fenced in front and filled with canaries.
struct PragmaMemory {
  // The largest text has 65,536 bytes and its NUL makes 65,537, which fits the 65,552 bytes asked
  // for here. A longer hard text needs a larger block.
  PragmaMemory() : text(64 * 1024 + 16), records(kFence + kRecordCount * kRecordBytes) {}
  const char* Place(const std::string& bytes) {
    // The block is still read-only from the previous text, so it has to be made writable before
    // the copy and protected again after it.
    text.SetReadOnly(false);
    char* copy = text.Tail(bytes.size() + 1);
    std::memcpy(copy, bytes.c_str(), bytes.size() + 1);
    text.SetReadOnly(true);
    // The start of the text moves with its length, so the origin for reported offsets has to be
    // set anew for each text.
    textWrites.origin = reinterpret_cast<uintptr_t>(copy);
    return copy;
  }
  unsigned char* Fence() {
    // Refilled before each call: the checks take any byte that is not a canary as written by this
    // call, so leftovers of an earlier one would be blamed on it.
    std::memset(Area(), kCanary, kFence + kRecordCount * kRecordBytes);
    return Area() + kFence;
  }
  unsigned char* Area() const {
    return reinterpret_cast<unsigned char*>(records.Tail(kFence + kRecordCount * kRecordBytes));
  }
  // The blocks have to be declared before the watches, whose initialisers ask them for addresses.
  GuardedBlock text;
  GuardedBlock records;
  WatchedMemory textWrites{text.Tail(text.capacity()), text.capacity(), text.Tail(0),
                           "wrote into the pragma text the host passes, which is read-only, at "
                           "byte %lu",
                           ""};
  // The origin is the NUL itself, the last byte before the guard page, so the first byte past it
  // counts as 1.
  WatchedMemory pastText{text.Guard(), GuardedBlock::PageSize(), text.Tail(1),
                         "wrote past the NUL ending the pragma text the host passes",
                         "read %lu byte(s) past the NUL ending the pragma text the host passes"};
  WatchedMemory pastRecords{records.Guard(), GuardedBlock::PageSize(), records.Guard() - 1,
                            "wrote more records than the host provides room for (" +
                                std::to_string(kRecordCount) + "), %lu byte(s) past the last",
                            "read past the records the host provides"};
};

// The count and its neighbours, which must stay as they were.
struct Counter {
  uint32_t before = 0xC0FFEE01u;
  // This start value is far above the number of records, so a hook that never sets the count fails
  // the upper limit in CountFault.
  int32_t count = 0x5EED5EED;
  uint32_t after = 0xC0FFEE02u;
};

// What is wrong with the count and the result, empty when nothing is.
std::string CountFault(const Counter& counter, int32_t result) {
  if (counter.before != 0xC0FFEE01u || counter.after != 0xC0FFEE02u) {
    return "wrote beside the message count";
  }
  if (counter.count > static_cast<int32_t>(kRecordCount)) {
    return "message count " + std::to_string(counter.count) +
           ": more records than the host provides room for (" + std::to_string(kRecordCount) + ")";
  }
  if (counter.count < 0) return "message count " + std::to_string(counter.count) + " below 0";
  // Negative counts have returned already, so only 0 demands result 1; a count of 3 demands 0.
  if (result != (counter.count <= 0 ? 1 : 0)) {
    return "result " + std::to_string(result) + " with message count " +
           std::to_string(counter.count) + " (1 means none, 0 some)";
  }
  return "";
}

// What is wrong with record `r`, empty when nothing is; appends what it holds within the count.
std::string RecordFault(const unsigned char* record, std::size_t r, int32_t count,
                        std::string& held) {
  const std::string name = "record " + std::to_string(r);
  // Records from the count onward must be canaries throughout. With a count of 2, record 2 is the
  // first of them.
  if (static_cast<int32_t>(r) >= count) {
    for (std::size_t b = 0; b < kRecordBytes; ++b) {
      if (record[b] != kCanary) {
        return name + " (beyond the count " + std::to_string(count) + ") written at byte " +
               std::to_string(b);
      }
    }
    return "";
  }
  for (std::size_t b = 0; b < 8; ++b) {
    if (record[b] != kCanary) {
      return name + ": the host's first 8 bytes written (byte " + std::to_string(b) + ")";
    }
  }
  // The message follows the host's 8 bytes and 5 bytes of code and flag, hence offset 13.
  const unsigned char* message = record + 13;
  const void* nul = std::memchr(message, 0, PLCHOOK_PRAGMA_TEXT_SIZE);
  if (nul == nullptr) return name + ": message not NUL-terminated within its 523 bytes";
  const std::size_t length = static_cast<const unsigned char*>(nul) - message;
  // Bytes after the NUL must be untouched too. For the message "abc" the NUL is byte 16 of the
  // record and the scan starts at byte 17.
  for (std::size_t b = length + 1; b < PLCHOOK_PRAGMA_TEXT_SIZE; ++b) {
    if (message[b] != kCanary) {
      return name + ": byte " + std::to_string(13 + b) + " written, " + std::to_string(b - length) +
             " after the message's NUL";
    }
  }
  // Takes the 5 bytes of code and flag and the message with its NUL. The canaries behind it stay
  // out, and so do the host's 8 bytes.
  held.append(reinterpret_cast<const char*>(record + 8), 5 + length + 1);
  return "";
}

// What is wrong with the memory around the records and with each record, empty when nothing is.
std::string RecordsFault(const unsigned char* area, int32_t count, std::string& held) {
  // Scans from the far end of the fence, so the first changed byte gives the greatest distance: 3
  // bytes before the records is reported as 3.
  for (std::size_t i = 0; i < kFence; ++i) {
    if (area[i] != kCanary) {
      return "wrote " + std::to_string(kFence - i) + " byte(s) before the records";
    }
  }
  // Visits the records beyond the count as well, since a write there is a fault of its own.
  for (std::size_t r = 0; r < kRecordCount; ++r) {
    const std::string fault = RecordFault(area + kFence + r * kRecordBytes, r, count, held);
    if (!fault.empty()) return fault;
  }
  return "";
}

// Calls the hook with `text` in guarded memory. Returns false with the failure reported when a
// property does not hold.
bool CallPragma(TestedDll& dll, Report& report, PragmaMemory& memory, const std::string& text,
                const std::string& label, PragmaOutcome& out) {
  const char* placed = memory.Place(text);
  unsigned char* records = memory.Fence();
  Counter counter;
  const CallResult call = dll.Call(
      "HDllCheckPragma",
      {Untouchable(1), Untouchable(2), Untouchable(3), P(placed), P(&counter.count), P(records)},
      report);
  out.result = call.value;
  out.count = counter.count;
  out.records.clear();
  std::string fault = CountFault(counter, call.value);
  // Runs only with a plausible count, because RecordFault decides by it which records must hold a
  // message.
  if (fault.empty()) fault = RecordsFault(memory.Area(), counter.count, out.records);
  if (fault.empty()) return true;
  report.Fail(fault + " (" + label + ": \"" + Printable(text) + "\")");
  return false;
}

}  // namespace

void CheckPragma(const ChildContext& context, Report& report) {
  constexpr int kSeededTexts = 3000;
  TestedDll dll(context.dll);
  if (Unavailable(dll, report)) return;
  if (dll.Find("HDllCheckPragma") == nullptr) {
    report.Skip("HDllCheckPragma not exported (see the exports check)");
    return;
  }
  Random random(context.seed);
  PragmaMemory memory;
  std::vector<std::pair<std::string, std::string>> texts = HardPragmas(random);
  for (int i = 0; i < kSeededTexts; ++i) {
    texts.emplace_back("seeded text " + std::to_string(i), SeededPragma(random));
  }
  for (const auto& text : texts) {
    report.Step(text.first + ": \"" + Printable(text.second) + "\"");
    PragmaOutcome first, second;
    // Both calls get the same text but fresh canaries and a fresh counter, so the second outcome
    // owes nothing to what the first wrote.
    if (!CallPragma(dll, report, memory, text.second, text.first, first)) return;
    if (!CallPragma(dll, report, memory, text.second, text.first, second)) return;
    if (first.result != second.result || first.count != second.count ||
        first.records != second.records) {
      report.Fail("different records for the same text twice (" + text.first + ": \"" +
                  Printable(text.second) + "\")");
      return;
    }
    // The call itself is handed the report as well, so a failure can be recorded there although
    // both outcomes passed.
    if (report.failed()) return;
  }
  report.Step("a pragma check 300 times, counting handles");
  ExpectNoHandleLeak(report, "HDllCheckPragma", [&] {
    PragmaOutcome ignored;
    CallPragma(dll, report, memory, texts.back().second, "repeat", ignored);
  });
}

}  // namespace plchook::conform
