// The checks that need no outside program: load, exports, calling convention, fixed answers,
// junk and nulls, pragma check, address offset, project files.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "conform_support.h"

namespace plchook_host::conform {
namespace {

using Args = std::vector<uintptr_t>;

// Turns an address into the integer form the argument vectors hold. Nothing is kept alive by it,
// so the object pointed at has to outlive the hook call.
template <class T>
uintptr_t P(T* pointer) {
  return reinterpret_cast<uintptr_t>(pointer);
}
// Passes the string's own characters, not a copy: the string must stay alive and unchanged until
// the hook returns. A temporary would do only for a call within the same full expression.
uintptr_t P(const std::string& text) { return reinterpret_cast<uintptr_t>(text.c_str()); }

// Buffers and paths the ordinary calls of every hook point at; the project files live in an
// empty sandbox, so those calls find and delete nothing.
struct Scratch {
  // The sandbox is declared before the two paths, so it already exists when the body joins names
  // to it. The two files themselves are not created here.
  Scratch() : sandbox("conform-calls") {
    project = sandbox.Join("Conform.pro");
    eciFile = sandbox.Join("Conform.ECI");
  }
  Sandbox sandbox;
  std::string project, eciFile;
  char path[PLCHOOK_PATH_SIZE] = {};
  int32_t count = 0;
  PragmaMessage records[PLCHOOK_PRAGMA_MAX_MESSAGES] = {};
  // With the letter 'W' and flag 0 that OrdinaryArgs passes, OurOffset would make 3 * 2 = 6 of
  // these.
  uint16_t components[2] = {3, 1};
  int32_t offset = 0;
  int32_t size = 0;
  char* result = nullptr;
  std::string pragma = "parameter list subindex=2 MIN=5 MAX=1 value=9";
  std::string text1 = "conform text 1", text2 = "conform text 2";
  std::string listType = "variables";
  std::string empty;
};

// The arguments each hook reads, filled as the host fills them; `unread` goes into every
// position the hook does not read.
Args OrdinaryArgs(const HookEntry& hook, Scratch& s, uintptr_t unread) {
  // Picks the argument list by the hook's plain function name. The pointers in the result lead
  // into `s`, so the Scratch has to outlive the calls made with them. CheckJunk relies on `unread`
  // appearing unchanged in the positions the hook does not read, because it searches for that
  // value afterwards.
  const std::string name = hook.function;
  if (name == "HDllProjectOpen") return {unread, P(s.project)};
  if (name == "HDllGetECIPath") return {P(s.path)};
  if (name == "HDllPostCompileECI") return {unread, unread, P(s.eciFile)};
  if (name == "HDllCheckPragma") {
    return {unread, unread, unread, P(s.pragma), P(&s.count), P(s.records)};
  }
  if (name == "HDllGetIECAddressOffsetEx") {
    // Counting from 0, position 2 is the size letter, 5 the two components, 7 the flag and 9 the
    // result. CheckAddress fills the same positions.
    return {unread, unread, 'W', unread, unread, P(s.components), unread, 0, unread, P(&s.offset)};
  }
  // Argument 3 null: nothing is edited, in either phase.
  if (name == "HDllBoxProperties") return {unread, unread, 0, 0, P(&s.size)};
  if (name == "HDllParameterManagerHasOEMInput") return {unread, P(s.listType)};
  if (name == "HDllParameterManagerOEMInput") {
    return {0, unread, unread, unread, P(s.text1), P(s.text2), P(&s.result)};
  }
  // A hook not named above reads no argument, so its declared number of arguments is filled with
  // `unread` throughout.
  return Args(hook.arity, unread);
}

// Returns true when the check has to stop, with the failure already reported. It reads
// GetLastError, so it belongs directly after the TestedDll is constructed: another API call in
// between could replace the loader's error code.
bool Unavailable(const TestedDll& dll, Report& report) {
  if (!dll.loaded()) {
    report.Fail("cannot load the DLL (error " + std::to_string(::GetLastError()) + ")");
    return true;
  }
  return false;
}

// ---- load ----

SIZE_T CommittedBytes() {
  // Adds up the committed regions of the whole address space, walking from address 0 and jumping
  // from one region's end to the next. The walk ends when VirtualQuery refuses an address beyond
  // the user range. Mapped images and files count as well as heaps, so the total is useful for
  // comparing two moments rather than as a measure of the DLL alone.
  SIZE_T total = 0;
  MEMORY_BASIC_INFORMATION info;
  for (const char* address = nullptr; ::VirtualQuery(address, &info, sizeof info) == sizeof info;
       address = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
    if (info.State == MEM_COMMIT) total += info.RegionSize;
    // Next to the top of the address space the sum can wrap to a low address; without this test
    // the walk would begin again from there and not end.
    if (static_cast<const char*>(info.BaseAddress) + info.RegionSize < address) break;
  }
  return total;
}

}  // namespace

// Compares handles and committed memory before and after 1,000 loads and unloads. The 20 loads
// ahead of the first measurement let one-time allocations of the loader and the runtime happen
// early, so that they are not taken for a leak.
void CheckLoad(const ChildContext& context, Report& report) {
  constexpr int kCycles = 1000;
  // Spread over 1,000 cycles, 512 KiB is about 524 bytes a cycle. Losing one 4 KiB page per cycle
  // adds some 4,000 KiB and fails, while the small growth of a heap or of loader tables passes.
  constexpr SIZE_T kMemorySlack = 512 * 1024;
  const auto cycle = [&](int i) {
    // The module is released when the lambda returns, which makes one call a full load and unload.
    const plchook::Module module(::LoadLibraryA(context.dll.c_str()));
    if (!module) {
      report.Fail("load " + std::to_string(i) + " failed (error " +
                  std::to_string(::GetLastError()) + ")");
      return false;
    }
    // The 1,000 cycles share a single Step, so without this the time limit would have to cover
    // them together instead of one at a time.
    Progress();
    return true;
  };
  report.Step("first loads");
  for (int i = 0; i < 20; ++i) {
    if (!cycle(i)) return;
  }
  // GetModuleHandleA adds no reference, so asking does not itself keep the DLL loaded. A DLL that
  // pins itself in the process gets a note, not a failure.
  if (::GetModuleHandleA(context.dll.c_str()) != nullptr) {
    report.Note("stays loaded after FreeLibrary");
  }
  const long handlesBefore = CountProcessHandles();
  const SIZE_T memoryBefore = CommittedBytes();
  report.Step("1,000 load/unload cycles");
  for (int i = 0; i < kCycles; ++i) {
    if (!cycle(i)) return;
  }
  const long handlesAfter = CountProcessHandles();
  const SIZE_T memoryAfter = CommittedBytes();
  // Handles get no slack, unlike memory: a single one more than before fails.
  if (handlesAfter > handlesBefore) {
    report.Fail(std::to_string(handlesAfter - handlesBefore) + " handle(s) more after " +
                std::to_string(kCycles) + " load/unload cycles");
  }
  if (memoryAfter > memoryBefore + kMemorySlack) {
    report.Fail(std::to_string((memoryAfter - memoryBefore) / 1024) +
                " KiB more committed memory after " + std::to_string(kCycles) +
                " load/unload cycles");
  }
}

// ---- exports ----

namespace {

// Reads the export names straight from the headers of the mapped image. The loader has laid out
// the sections at their virtual addresses, so adding an RVA to the module base gives a usable
// pointer. Exports known only by ordinal have no entry in the name table and do not appear. The
// names are copied, so the list does not depend on the module staying loaded.
std::vector<std::string> ExportNames(HMODULE module) {
  std::vector<std::string> names;
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return names;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  // A DLL without an export directory is an ordinary case and gives an empty list, which
  // ExportHint turns into "not exported".
  if (dir.VirtualAddress == 0) return names;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  const auto* nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    names.emplace_back(reinterpret_cast<const char*>(base + nameRvas[i]));
  }
  return names;
}

// Compares byte by byte. The cast to unsigned char matters for bytes above 127: where char is
// signed they would reach toupper as negative values, which is undefined behaviour.
bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// What the DLL exports instead of `hook`, and what that means for the host.
std::string ExportHint(const HookEntry& hook, const std::vector<std::string>& names) {
  // Meant for a hook that the lookup did not find; the rules below assume its exact export name is
  // absent. The names are tried in table order and the first one that fits a rule decides the
  // text, so the order of the rules matters only within one name.
  const std::string function = hook.function;
  // C++ names decorated by the Microsoft compiler begin with '?', which tells whether the host
  // looks up a decorated or a plain name.
  const bool decorated = hook.exportName[0] == '?';
  for (const std::string& name : names) {
    if (decorated && name == function) {
      return "exported only under its plain name '" + name +
             "'; the host looks up the decorated '" + hook.exportName + "'";
    }
    // rfind with position 0 can match only at the start, so this is a prefix test. For a function
    // F it accepts "?F@@" followed by whatever encodes the parameters.
    if (!decorated && (name.rfind("?" + function + "@@", 0) == 0)) {
      return "exported only under the decorated name '" + name +
             "'; the host looks up the plain name";
    }
    // For HDllProjectOpen this catches "HDllProjectOpen@8", "_HDllProjectOpen@8" and
    // "_HDllProjectOpen". The '@' keeps a longer function name with the same beginning from
    // matching.
    if (name.rfind(function + "@", 0) == 0 || name.rfind("_" + function + "@", 0) == 0 ||
        name == "_" + function) {
      return "exported as '" + name +
             "' (a __stdcall or underscore decoration); the host looks up '" + hook.exportName +
             "'";
    }
    // The prefix fits but the lookup of the full decorated name failed, so the difference lies in
    // the part behind it, which encodes the calling convention, return type and parameters.
    if (decorated && name.rfind("?" + function + "@@", 0) == 0) {
      return "exported as '" + name +
             "', decorated for another parameter list; the host looks up '" + hook.exportName + "'";
    }
    if (EqualNoCase(name, hook.exportName)) {
      return "exported as '" + name + "', which differs in case from '" + hook.exportName + "'";
    }
  }
  return "not exported";
}

}  // namespace

// This is where a missing export is a failure. The other checks skip or note it and refer here, so
// one absent hook is not reported as a fault several times over.
void CheckExports(const ChildContext& context, Report& report) {
  const TestedDll dll(context.dll);
  if (Unavailable(dll, report)) return;
  const std::vector<std::string> names = ExportNames(dll.module());
  for (std::size_t i = 0; i < kHookEntryCount; ++i) {
    const HookEntry& hook = kHookEntries[i];
    if (dll.Find(hook) != nullptr) continue;
    report.Fail(std::string(hook.function) + ": " + ExportHint(hook, names));
  }
}

// ---- calling convention ----

void CheckCallingConvention(const ChildContext& context, Report& report) {
  TestedDll dll(context.dll, true);
  if (Unavailable(dll, report)) return;
  Scratch scratch;
  std::string missing;
  for (std::size_t i = 0; i < kHookEntryCount; ++i) {
    const HookEntry& hook = kHookEntries[i];
    if (dll.Find(hook) == nullptr) {
      // Each name is added with one space in front and hook names contain none, so counting the
      // spaces further down counts the missing hooks.
      missing += std::string(" ") + hook.function;
      continue;
    }
    report.Step(std::string("calling ") + hook.function);
    // The first call has the ordinary arguments with nulls in the unread positions. The value
    // returned is not looked at; what counts is that the hook comes back and what dll.Call reports
    // about it.
    dll.Call(hook, OrdinaryArgs(hook, scratch, 0), report);
    // Twice the arguments: a callee that pops what it declares is seen whatever the host passes.
    Args more = OrdinaryArgs(hook, scratch, 0);
    // Four zeros are appended behind the hook's own arguments, so HDllProjectOpen is called with 6
    // instead of 2.
    more.resize(more.size() + 4, 0);
    dll.Call(hook, more, report);
  }
  if (std::count(missing.begin(), missing.end(), ' ') == static_cast<long>(kHookEntryCount)) {
    report.Skip("no hook exported (see the exports check)");
    return;
  }
  if (!missing.empty()) report.Note("not called, not exported:" + missing);
  report.Step("every hook 300 times, counting handles");
  // By now each exported hook has run twice, so what it allocates once on first use is already
  // there when the counting starts.
  ExpectNoHandleLeak(report, "calling every hook", [&] {
    for (std::size_t i = 0; i < kHookEntryCount; ++i) {
      if (dll.Find(kHookEntries[i]) != nullptr) {
        dll.Call(kHookEntries[i], OrdinaryArgs(kHookEntries[i], scratch, 0), report);
      }
    }
  });
}

// ---- fixed answers ----

void CheckFixedAnswers(const ChildContext& context, Report& report) {
  // Calls the fixed hooks with three argument lists and compares the result with the table.
  // Another answer is a note, not a failure, since a DLL may choose to answer differently from
  // plchook; a crash on the junk is what this check is after.
  TestedDll dll(context.dll, true);
  if (Unavailable(dll, report)) return;
  std::map<std::string, std::string> answers;
  std::string missing;
  for (std::size_t i = 0; i < kHookEntryCount; ++i) {
    const HookEntry& hook = kHookEntries[i];
    if (!hook.fixed()) continue;
    if (dll.Find(hook) == nullptr) {
      missing += std::string(" ") + hook.function;
      continue;
    }
    Args junk, nulls(8, 0);
    // Addresses that cannot be accessed: a hook that answers without reading its arguments does
    // not notice them, while one that dereferences an argument faults under the step just
    // announced.
    for (unsigned j = 0; j < 8; ++j) junk.push_back(Untouchable(j));
    const struct {
      const char* how;
      Args args;
    } kCalls[] = {{"no arguments", {}}, {"junk in 8 arguments", junk}, {"8 null arguments", nulls}};
    for (const auto& call : kCalls) {
      report.Step(std::string(hook.function) + " with " + call.how);
      const CallResult result = dll.Call(hook, call.args, report);
      // Keeps the first deviating call of a hook. One that answers differently in all three calls
      // still gives one note, the one for "no arguments".
      if (result.value != hook.fixedAnswer && answers.count(hook.function) == 0) {
        answers[hook.function] = std::string(hook.function) + " answers " +
                                 std::to_string(result.value) + " with " + call.how +
                                 " (plchook answers " + std::to_string(hook.fixedAnswer) + ")";
      }
    }
  }
  // Notes come out in alphabetical order of the function names, because the map is sorted by them,
  // and not in table order.
  for (const auto& answer : answers) report.Note(answer.second);
  if (std::count(missing.begin(), missing.end(), ' ') == 10) {
    report.Skip("no fixed hook exported (see the exports check)");
    return;
  }
  if (!missing.empty()) report.Note("not called, not exported:" + missing);
  report.Step("fixed hooks 300 times, counting handles");
  ExpectNoHandleLeak(report, "the fixed hooks", [&] {
    for (std::size_t i = 0; i < kHookEntryCount; ++i) {
      if (kHookEntries[i].fixed() && dll.Find(kHookEntries[i]) != nullptr) {
        // All eight positions hold the same address here, a different one for each hook.
        dll.Call(kHookEntries[i], Args(8, Untouchable(i)), report);
      }
    }
  });
}

// ---- junk and nulls ----

void CheckJunk(const ChildContext& context, Report& report) {
  // Collects the calls first and then runs the list twice: once with a step for each call, so that
  // a crash is pinned to it, and then repeatedly while counting handles. Results are not compared;
  // the hooks only have to survive.
  TestedDll dll(context.dll);
  if (Unavailable(dll, report)) return;
  Scratch scratch;
  // The label must begin with the function name followed by a space, because the loops below cut
  // the name out of it to find the hook.
  std::vector<std::pair<std::string, Args>> calls;
  unsigned junkIndex = 0;
  const auto junk = [&] { return Untouchable(junkIndex++); };
  for (std::size_t i = 0; i < kHookEntryCount; ++i) {
    const HookEntry& hook = kHookEntries[i];
    if (dll.Find(hook) == nullptr) continue;
    // A different untouchable address in each unread position.
    const uintptr_t unread = junk();
    Args args = OrdinaryArgs(hook, scratch, unread);
    for (uintptr_t& a : args) {
      if (a == unread) a = junk();
    }
    for (int extra = 0; extra < 4; ++extra) args.push_back(junk());
    calls.emplace_back(std::string(hook.function) + " with junk in its unread positions and 4 more",
                       args);
  }
  // Drops the call silently when the hook is not exported, so the loops below can look up each
  // listed hook by name.
  const auto add = [&](const char* function, const char* how, Args args) {
    if (dll.Find(function) != nullptr) calls.emplace_back(std::string(function) + " " + how, args);
  };
  // Only the low byte of the size letter counts.
  add("HDllGetIECAddressOffsetEx", "with junk above the size letter's low byte",
      {junk(), junk(), 0x5EED5E00u | 'D', junk(), junk(), P(scratch.components), junk(), 1, junk(),
       P(&scratch.offset)});
  add("HDllBoxProperties", "with a null text and a null buffer",
      {junk(), junk(), 0, 0, P(&scratch.size)});
  add("HDllBoxProperties", "with a null text and a buffer",
      {junk(), junk(), 0, P(scratch.path), P(&scratch.size)});
  add("HDllParameterManagerOEMInput", "with a null owner window",
      {0, junk(), junk(), junk(), P(scratch.text1), P(scratch.text2), P(&scratch.result)});
  add("HDllParameterManagerHasOEMInput", "with an empty list type", {junk(), P(scratch.empty)});
  add("HDllPostCompile", "with nulls", {0, 0, 0});
  if (calls.empty()) {
    report.Skip("no hook exported (see the exports check)");
    return;
  }
  for (const auto& call : calls) {
    report.Step(call.first);
    // Takes the label up to its first space, which is the function name.
    const std::string function = call.first.substr(0, call.first.find(' '));
    dll.Call(HookNamed(function.c_str()), call.second, report);
  }
  report.Step("every junk call 300 times, counting handles");
  ExpectNoHandleLeak(report, "the junk calls", [&] {
    for (const auto& call : calls) {
      const std::string function = call.first.substr(0, call.first.find(' '));
      dll.Call(HookNamed(function.c_str()), call.second, report);
    }
  });
}

// ---- pragma check ----

namespace {

// Fills memory before a call; a byte that still has this value afterwards counts as untouched.
constexpr unsigned char kCanary = 0xCD;
constexpr std::size_t kFence = 64;
constexpr std::size_t kRecordBytes = sizeof(PragmaMessage);
constexpr std::size_t kRecordCount = PLCHOOK_PRAGMA_MAX_MESSAGES;

// Pieces that SeededPragma strings together into texts that are almost, or partly, valid. None
// contains a NUL, which would end the text early for the hook. A seed selects by position, so
// adding, removing or moving an entry changes the texts that a known seed produces.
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

// Joins 0 to 23 random tokens without separators, so keys, quotes and numbers run into each other.
// No tokens at all gives an empty text, which is a valid case too.
std::string SeededPragma(Random& random) {
  std::string text;
  const uint32_t tokens = random.Below(24);
  for (uint32_t i = 0; i < tokens; ++i) {
    text += kPragmaTokens[random.Below(sizeof kPragmaTokens / sizeof kPragmaTokens[0])];
  }
  return text;
}

// Texts chosen for the places where a parser tends to read too far: keys, quotes and lists cut off
// at the very end. CallPragma puts that end against a no-access page, so one byte too many faults.
// The random bytes are drawn from the same generator as the seeded texts, so a change here shifts
// those as well.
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
  // 300 bytes from 0x80 to 0xFF. As signed chars they are negative, which upsets code that uses
  // them as a table index or passes them to the character functions unconverted.
  std::string high;
  for (int i = 0; i < 300; ++i) high += static_cast<char>(0x80 + random.Below(0x80));
  texts.emplace_back("bytes above 127", "MIN=\xE4" + high + "MAX=\xFF\"");
  // The space appended in the loop guarantees progress even when SeededPragma returns nothing. The
  // resize then cuts the text to exactly 65,536 bytes, possibly in the middle of a token.
  std::string big;
  while (big.size() < 64 * 1024) big += SeededPragma(random) + " ";
  big.resize(64 * 1024);
  texts.emplace_back("64 KiB", big);
  // The filler is 65,496 bytes and the keys add 26, which makes 65,522 and still fits the text
  // block of CheckPragma with its NUL. A longer text here would need a larger block there.
  std::string bigKeys(64 * 1024 - 40, 'x');
  texts.emplace_back("64 KiB with the keys at its end", bigKeys + "SelectText=\"1:a MIN=3 MAX=");
  return texts;
}

struct PragmaOutcome {
  int32_t result = 0;
  int32_t count = 0;
  std::string records;  // code, flag and message of each record within the count
};

// Calls the hook with `text` ending right before a no-access page, in read-only memory, and the
// records ending right before another, fenced in front and filled with canaries. Returns false
// with the failure reported when a property does not hold.
bool CallPragma(TestedDll& dll, Report& report, GuardedBlock& textBlock, GuardedBlock& recordBlock,
                const std::string& text, const std::string& label, PragmaOutcome& out) {
  // The previous call left the block read-only, so it has to be writable before the copy and
  // protected again before the hook runs. Skipping the first step would make the memcpy itself
  // fault.
  textBlock.SetReadOnly(false);
  char* textCopy = textBlock.Tail(text.size() + 1);
  std::memcpy(textCopy, text.c_str(), text.size() + 1);
  textBlock.SetReadOnly(true);

  // The block holds, from low to high, 64 fence bytes and then the records, whose last byte
  // touches the no-access page. Writes behind the records fault at once; writes in front are found
  // by comparing the fence afterwards.
  const std::size_t recordArea = kFence + kRecordCount * kRecordBytes;
  unsigned char* area = reinterpret_cast<unsigned char*>(recordBlock.Tail(recordArea));
  std::memset(area, kCanary, recordArea);
  unsigned char* records = area + kFence;
  // Three 4-byte fields lie next to each other without padding, so a write wider than the count
  // hits a neighbour. The count starts far above the permitted maximum: a hook that does not set
  // it fails the range test below instead of passing for one with no messages.
  struct {
    uint32_t before = 0xC0FFEE01u;
    int32_t count = 0x5EED5EED;
    uint32_t after = 0xC0FFEE02u;
  } counter;

  const std::string where = " (" + label + ": \"" + Printable(text) + "\")";
  const CallResult call = dll.Call(
      "HDllCheckPragma",
      {Untouchable(1), Untouchable(2), Untouchable(3), P(textCopy), P(&counter.count), P(records)},
      report);
  // Filled before the tests, so the outcome also holds the values of a call that fails them.
  out.result = call.value;
  out.count = counter.count;
  out.records.clear();
  if (counter.before != 0xC0FFEE01u || counter.after != 0xC0FFEE02u) {
    report.Fail("wrote beside the message count" + where);
    return false;
  }
  // Has to come before the record loop, which uses the count to decide which records should have
  // been written.
  if (counter.count < 0 || counter.count > static_cast<int32_t>(kRecordCount)) {
    report.Fail("message count " + std::to_string(counter.count) + " outside 0.." +
                std::to_string(kRecordCount) + where);
    return false;
  }
  // With count 0 the hook has to return 1, with count 3 it has to return 0.
  if (call.value != (counter.count <= 0 ? 1 : 0)) {
    report.Fail("result " + std::to_string(call.value) + " with message count " +
                std::to_string(counter.count) + " (1 means none, 0 some)" + where);
    return false;
  }
  // Scans upwards from the far end, so the first changed byte gives the greatest reach: a change
  // at index 60 is reported as 4 bytes before the records.
  for (std::size_t i = 0; i < kFence; ++i) {
    if (area[i] != kCanary) {
      report.Fail("wrote " + std::to_string(kFence - i) + " byte(s) before the records" + where);
      return false;
    }
  }
  for (std::size_t r = 0; r < kRecordCount; ++r) {
    const unsigned char* record = records + r * kRecordBytes;
    const std::string name = "record " + std::to_string(r);
    // Records from the count onwards must be left completely alone. With count 2, record 2 and
    // those after it still have to be canaries throughout.
    if (static_cast<int32_t>(r) >= counter.count) {
      for (std::size_t b = 0; b < kRecordBytes; ++b) {
        if (record[b] != kCanary) {
          report.Fail(name + " (beyond the count " + std::to_string(counter.count) +
                      ") written at byte " + std::to_string(b) + where);
          return false;
        }
      }
      continue;
    }
    for (std::size_t b = 0; b < 8; ++b) {
      if (record[b] != kCanary) {
        report.Fail(name + ": the host's first 8 bytes written (byte " + std::to_string(b) + ")" +
                    where);
        return false;
      }
    }
    // 8 bytes belong to the host and 5 hold the code and flag, so the message starts at byte 13.
    const unsigned char* message = record + 13;
    const void* nul = std::memchr(message, 0, PLCHOOK_PRAGMA_TEXT_SIZE);
    if (nul == nullptr) {
      report.Fail(name + ": message not NUL-terminated within its 523 bytes" + where);
      return false;
    }
    const std::size_t length = static_cast<const unsigned char*>(nul) - message;
    // The hook may write no more than the message and its NUL, so padding the rest with zeros, as
    // strncpy does, fails. For "abc" the NUL sits at byte 16 of the record and byte 17 must still
    // be a canary.
    for (std::size_t b = length + 1; b < PLCHOOK_PRAGMA_TEXT_SIZE; ++b) {
      if (message[b] != kCanary) {
        report.Fail(name + ": byte " + std::to_string(13 + b) + " written, " +
                    std::to_string(b - length) + " after the message's NUL" + where);
        return false;
      }
    }
    // Takes code, flag, message and NUL, 9 bytes for "abc". Leaving out the canaries and the
    // host's bytes keeps the comparison of two runs to what the hook wrote.
    out.records.append(reinterpret_cast<const char*>(record + 8), 5 + length + 1);
  }
  return true;
}

}  // namespace

// Runs the hard texts and then 3,000 seeded ones, and stops at the first that goes wrong, so the
// reason names one text. The seed makes the same run repeatable.
void CheckPragma(const ChildContext& context, Report& report) {
  constexpr int kSeededTexts = 3000;
  TestedDll dll(context.dll);
  if (Unavailable(dll, report)) return;
  if (dll.Find("HDllCheckPragma") == nullptr) {
    report.Skip("HDllCheckPragma not exported (see the exports check)");
    return;
  }
  Random random(context.seed);
  // The largest text is 64 KiB and needs one byte more for its NUL; the rest is spare.
  GuardedBlock textBlock(64 * 1024 + 16);
  GuardedBlock recordBlock(kFence + kRecordCount * kRecordBytes);
  std::vector<std::pair<std::string, std::string>> texts = HardPragmas(random);
  for (int i = 0; i < kSeededTexts; ++i) {
    texts.emplace_back("seeded text " + std::to_string(i), SeededPragma(random));
  }
  for (const auto& text : texts) {
    report.Step(text.first + ": \"" + Printable(text.second) + "\"");
    PragmaOutcome first, second;
    if (!CallPragma(dll, report, textBlock, recordBlock, text.second, text.first, first)) return;
    // Both calls start from freshly filled buffers with the same text. A difference therefore
    // comes from something the hook keeps between calls or reads without setting it.
    if (!CallPragma(dll, report, textBlock, recordBlock, text.second, text.first, second)) return;
    if (first.result != second.result || first.count != second.count ||
        first.records != second.records) {
      report.Fail("different records for the same text twice (" + text.first + ": \"" +
                  Printable(text.second) + "\")");
      return;
    }
    // CallPragma returns false for its own tests, but dll.Call is handed the same report; a
    // failure recorded there ends the loop here.
    if (report.failed()) return;
  }
  report.Step("a pragma check 300 times, counting handles");
  ExpectNoHandleLeak(report, "HDllCheckPragma", [&] {
    PragmaOutcome ignored;
    CallPragma(dll, report, textBlock, recordBlock, texts.back().second, "repeat", ignored);
  });
}

// ---- address offset ----

namespace {

// The answer to compare with. For components 3 and 1, 'B' gives 3, 'W' gives 6, 'D' gives 12 and
// any other letter 3 * 8 + 1 = 25. A nonzero flag drops the factor for 'W' and 'D', giving 3. The
// case of the letter matters: 'w' falls to the default. The largest result, 65535 * 8 + 65535 =
// 589,815, fits easily.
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

// Tries 9 letters, 5 component pairs and 3 flags, 135 calls. Writing beside the result or not
// writing it is a failure and ends the check; an offset or result that differs from plchook's is
// counted and noted.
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
  // The offset has 16 bytes of known pattern on either side, so a result written too wide or at
  // the wrong place shows there.
  struct {
    uint32_t before[4] = {0xCDCDCDCD, 0xCDCDCDCD, 0xCDCDCDCD, 0xCDCDCDCD};
    int32_t offset = 0;
    uint32_t after[4] = {0xCDCDCDCD, 0xCDCDCDCD, 0xCDCDCDCD, 0xCDCDCDCD};
  } result;
  // Besides the three letters with rules of their own, these cover unknown and lower-case ones, 0,
  // a byte above 127, and a 'W' with junk above its low byte that must count as a plain 'W'.
  const uint32_t kLetters[] = {'B', 'W', 'D', 'X', 'w', 'L', 0, 0xFF, 0x5EED5E00u | 'W'};
  const uint16_t kValues[][2] = {{0, 0}, {3, 1}, {2, 5}, {65535, 65535}, {1, 9}};
  int differing = 0;
  std::string firstDifference;
  // Unlocks the components, sets them and locks them again, as writing them while they are
  // read-only would fault in this code rather than in the hook.
  const auto callOnce = [&](uint32_t letter, const uint16_t* value, int32_t flag) {
    componentBlock.SetReadOnly(false);
    components[0] = value[0];
    components[1] = value[1];
    componentBlock.SetReadOnly(true);
    // A negative number as int32_t, while the expected offsets run from 0 to 589,815. Finding it
    // unchanged therefore means that the hook did not write, not that it gave a right answer.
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
      // Counts each deviation but describes the first alone, which keeps the note to one line
      // however many answers differ.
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

// ---- project files ----

namespace {

// Every file and folder below `dir`, relative, folders with a trailing backslash.
void ListTree(const std::string& dir, const std::string& prefix, std::vector<std::string>& out) {
  // Adds a folder before its contents. The trailing backslash is relied on when the lists are
  // compared: it marks folders and keeps one named "Folder.ECI" from passing as an ECI file. A
  // folder that cannot be opened adds nothing.
  WIN32_FIND_DATAA found;
  const plchook::FindHandle search(::FindFirstFileA((dir + "\\*").c_str(), &found));
  if (!search) return;
  do {
    const std::string name = found.cFileName;
    // Following these two entries would recurse without end.
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out.push_back(prefix + name + "\\");
      ListTree(dir + "\\" + name, prefix + name + "\\", out);
    } else {
      out.push_back(prefix + name);
    }
  } while (::FindNextFileA(search.get(), &found));
}

// Accepts either case, so "line3.eci" counts and "keep.ECIX" does not. The length test comes first
// because the subtraction would wrap for a shorter name.
bool EndsWithEci(const std::string& name) {
  return name.size() >= 4 && EqualNoCase(name.substr(name.size() - 4), ".ECI");
}

// The host's 256-byte path buffer, ending at a no-access page and fenced in front.
struct PathBuffer {
  PathBuffer() : block(kFence + PLCHOOK_PATH_SIZE) {}
  // Needed before each call, since Fault judges by canaries and would otherwise see the previous
  // path. Returns the start of the 256 bytes, not of the fence.
  char* Reset() {
    std::memset(block.Tail(kFence + PLCHOOK_PATH_SIZE), kCanary, kFence + PLCHOOK_PATH_SIZE);
    return data();
  }
  // Tail counts back from the no-access page, so this lies exactly 64 bytes behind the start of
  // the larger area that Reset fills.
  char* data() const { return block.Tail(PLCHOOK_PATH_SIZE); }
  // Empty when the buffer holds a NUL-terminated path and nothing else was touched.
  std::string Fault() const {
    const auto* fence =
        reinterpret_cast<const unsigned char*>(block.Tail(kFence + PLCHOOK_PATH_SIZE));
    for (std::size_t i = 0; i < kFence; ++i) {
      if (fence[i] != kCanary) return "wrote before the 256-byte buffer";
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data());
    const void* nul = std::memchr(bytes, 0, PLCHOOK_PATH_SIZE);
    if (nul == nullptr) {
      // A buffer without a NUL is accepted if it is entirely untouched: the hook then gave no
      // path. A partly written one is a fault.
      bool untouched = true;
      for (std::size_t i = 0; i < PLCHOOK_PATH_SIZE; ++i)
        untouched = untouched && bytes[i] == kCanary;
      return untouched ? "" : "left the 256-byte buffer without a NUL";
    }
    const std::size_t length = static_cast<const unsigned char*>(nul) - bytes;
    // With a 10-character path the NUL is at byte 10, and bytes 11 to 255 must still be canaries.
    for (std::size_t i = length + 1; i < PLCHOOK_PATH_SIZE; ++i) {
      if (bytes[i] != kCanary) {
        return "touched byte " + std::to_string(i) + " of the buffer, after the NUL of its " +
               std::to_string(length) + "-character path";
      }
    }
    return "";
  }
  GuardedBlock block;
};

}  // namespace

// Builds a folder tree full of decoys, opens projects and asks for their ECI path, runs the
// clean-up hook, and compares the tree before and after. The three hooks work as a chain, so the
// check is skipped if one of them is missing.
void CheckProjectFiles(const ChildContext& context, Report& report) {
  TestedDll dll(context.dll);
  if (Unavailable(dll, report)) return;
  for (const char* hook : {"HDllProjectOpen", "HDllGetECIPath", "HDllPostCompileECI"}) {
    if (dll.Find(hook) == nullptr) {
      report.Skip(std::string(hook) + " not exported (see the exports check)");
      return;
    }
  }
  report.Step("building the sandbox");
  const Sandbox sandbox("conform-project");
  const std::string proj = sandbox.Join("proj");
  ::CreateDirectoryA(proj.c_str(), nullptr);
  // Throws if a file cannot be written, because a missing decoy would make the comparison prove
  // less than it seems to. Folders are created without a test, but a file placed in one that is
  // missing brings the error up here.
  const auto file = [&](const std::string& relative, const std::string& content = "decoy") {
    if (!plchook::WriteWholeFile(sandbox.Join(relative), content)) {
      throw std::runtime_error("cannot create " + sandbox.Join(relative));
    }
  };
  const auto folder = [&](const std::string& relative) {
    ::CreateDirectoryA(sandbox.Join(relative).c_str(), nullptr);
  };
  // Decoys for each way a clean-up can go too far: the parent folder, subfolders, other
  // extensions, names that merely begin with .ECI after the dot, and a folder whose own name ends
  // in .ECI.
  file("Parent.ECI");
  file("parent.txt");
  file("proj\\Line.pro");
  file("proj\\Line.ECI", "current");
  file("proj\\Line_2.ECI");
  file("proj\\Old.ECI");
  file("proj\\line3.eci");
  file("proj\\notes.txt");
  file("proj\\Old.ECI.bak");
  file("proj\\keep.ECIX");
  file("proj\\archive.ECIold");  // its short name ARCHIV~1.ECI matches "*.ECI"
  file("proj\\LongNameDecoy.ECI_");
  folder("proj\\Folder.ECI");
  file("proj\\Folder.ECI\\Inner.ECI");
  file("proj\\Folder.ECI\\inner.txt");
  folder("proj\\sub");
  file("proj\\sub\\Deep.ECI");
  // A folder so deep that its path and an ECI name in it no longer fit 256 bytes.
  std::string deep = "deep";
  folder(deep);
  // CreateDirectoryA makes one level at a time, so each level is created before the next is
  // appended.
  while (sandbox.Join(deep).size() < 200) {
    deep += "\\ddddddddddddddddddd";
    folder(deep);
  }
  const std::size_t deepLength = sandbox.Join(deep).size();
  // Fills the path up to a fixed length. With a 210-character folder the name gets 40 letters, and
  // 210 + 1 + 40 + 8 for "long.ECI" is 259 characters: too long for the 256-byte buffer, yet
  // within the MAX_PATH of 260 including the NUL.
  const std::string deepName(deepLength < 249 ? 250 - deepLength : 1, 'e');
  file(deep + "\\" + deepName + "long.ECI");
  file(deep + "\\Deep.pro");
  // DeleteFile refuses a read-only file, so the clean-up meets a deletion that fails. The
  // attribute is cleared again after the comparison, before the check can return on a failure.
  file("proj\\ReadOnly.ECI");
  ::SetFileAttributesA(sandbox.Join("proj\\ReadOnly.ECI").c_str(), FILE_ATTRIBUTE_READONLY);

  std::vector<std::string> before;
  ListTree(sandbox.path(), "", before);

  PathBuffer buffer;
  // Opens the project first, as HDllGetECIPath takes nothing but the buffer and has to remember
  // the project. Whatever the hook answers, the buffer must hold a terminated path or be
  // untouched. The returned value is used for the ordinary project alone.
  const auto eciPath = [&](const std::string& project, const std::string& label) {
    report.Step("HDllGetECIPath after HDllProjectOpen with " + label);
    dll.Call("HDllProjectOpen", {Untouchable(0), P(project)}, report);
    const CallResult found = dll.Call("HDllGetECIPath", {P(buffer.Reset())}, report);
    const std::string fault = buffer.Fault();
    if (!fault.empty()) report.Fail("HDllGetECIPath " + fault + " (project " + label + ")");
    return found.value;
  };

  // A result of 1 is read as "path found", so only then is the buffer examined as a path. Any ECI
  // file directly in the project's folder is accepted, not just Line.ECI.
  if (eciPath(sandbox.Join("proj\\Line.pro"), "proj\\Line.pro") == 1 && !report.failed()) {
    const std::string got = buffer.data();
    const std::string expectedFolder = proj + "\\";
    const std::string name = got.substr(got.find_last_of('\\') + 1);
    const DWORD attributes = ::GetFileAttributesA(got.c_str());
    // The path must begin with the folder and have no further backslash behind it, which rejects
    // "proj\sub\Deep.ECI".
    if (got.compare(0, expectedFolder.size(), expectedFolder) != 0 ||
        got.find('\\', expectedFolder.size()) != std::string::npos) {
      report.Fail("HDllGetECIPath returned '" + got + "', not a file in the project's folder");
    } else if (!EndsWithEci(name) || attributes == INVALID_FILE_ATTRIBUTES ||
               (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      report.Fail("HDllGetECIPath returned '" + got + "', which is not an ECI file");
    }
  }
  eciPath(sandbox.Join(deep + "\\Deep.pro"),
          "a " + std::to_string(sandbox.Join(deep).size()) + "-character folder");
  eciPath(proj + "\\" + std::string(300, 'p') + ".pro", "a 300-character name");
  eciPath(std::string(600, 'q'), "600 characters and no folder");
  // The name's length makes up for the folder's: folder, backslash, filler and ".pro" come to 240
  // + 1 + 4 = 245 characters, which fits the buffer with little room left.
  eciPath(proj + "\\" + std::string(240 - proj.size(), 'r') + ".pro",
          "a 245-character path in the project's folder");
  eciPath(proj + "\\", "the folder only");

  // The folders whose ECI files a clean-up may delete: those of the paths it was passed.
  std::vector<std::string> cleaned;
  // The folder is given relative to the sandbox with a trailing backslash, the form the parents
  // have in the comparison below. An empty one means that the path permits no deletion at all.
  // Deletions are judged once, after the last call, against all the folders collected.
  const auto cleanUp = [&](const std::string& path, const std::string& label,
                           const std::string& folderInSandbox) {
    report.Step("HDllPostCompileECI with " + label);
    if (!folderInSandbox.empty()) cleaned.push_back(folderInSandbox);
    dll.Call("HDllPostCompileECI", {Untouchable(0), Untouchable(1), P(path)}, report);
  };
  cleanUp(proj + "\\Line.ECI", "proj\\Line.ECI", "proj\\");
  cleanUp(sandbox.Join(deep + "\\Deep.ECI"), "a path in a deep folder", deep + "\\");
  cleanUp(proj + "\\" + std::string(300, 'L') + ".ECI", "a 300-character name", "proj\\");
  cleanUp(std::string(600, 's'), "600 characters and no folder", "");

  std::vector<std::string> after;
  ListTree(sandbox.path(), "", after);
  for (const std::string& entry : before) {
    if (std::find(after.begin(), after.end(), entry) != after.end()) continue;
    // Starting at the second-to-last character skips the backslash that ends a folder entry: for
    // "proj\sub\" the search finds the one after "proj" and the parent is "proj\". An entry
    // directly in the sandbox, such as "Parent.ECI", has an empty parent.
    const std::size_t slash = entry.find_last_of('\\', entry.size() - 2);
    const std::string parent = slash == std::string::npos ? "" : entry.substr(0, slash + 1);
    const bool inProject = std::find(cleaned.begin(), cleaned.end(), parent) != cleaned.end();
    // The location is tested before the name, so "proj\Folder.ECI\Inner.ECI" fails although it is
    // an ECI file. Other ECI files that vanish from a permitted folder are what a clean-up is for
    // and are not mentioned.
    if (!inProject) {
      report.Fail("deleted " + entry + ", outside the folder of every path it was passed");
    } else if (!EndsWithEci(entry)) {
      report.Fail("deleted " + entry + ", which is not an ECI file");
    } else if (entry == "proj\\Line.ECI") {
      report.Note("deleted Line.ECI, the ECI file it was passed");
    }
  }
  ::SetFileAttributesA(sandbox.Join("proj\\ReadOnly.ECI").c_str(), FILE_ATTRIBUTE_NORMAL);
  if (report.failed()) return;

  report.Step("project files 300 times, counting handles");
  const std::string project = proj + "\\Line.pro", eci = proj + "\\Line.ECI";
  // Repeats the chain with the ordinary project. The clean-ups above may already have removed its
  // ECI files, so the rounds mainly test that searches and file handles are closed again.
  ExpectNoHandleLeak(report, "HDllProjectOpen, HDllGetECIPath and HDllPostCompileECI", [&] {
    dll.Call("HDllProjectOpen", {0, P(project)}, report);
    dll.Call("HDllGetECIPath", {P(buffer.Reset())}, report);
    dll.Call("HDllPostCompileECI", {0, 0, P(eci)}, report);
  });
}

}  // namespace plchook_host::conform
