// What the checks share in their child process: the DLL's hooks called through a thunk that
// watches the calling convention, the arguments the host passes, handle counting, untouchable
// addresses, seeded choices, a sandbox folder.
#ifndef PLCHOOK_CONFORM_CHECKS_CALLS_H
#define PLCHOOK_CONFORM_CHECKS_CALLS_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "check.h"
#include "plchook_hooks.hpp"
#include "support/guard_page.h"
#include "support/process_counts.h"
#include "support/win32_files.h"
#include "win32_handles.h"

namespace plchook::conform {

// How many 32-bit argument slots each hook declares.
template <class Fn>
struct ArityOf;
template <class R, class... A>
struct ArityOf<R(A...)> {
  static constexpr std::size_t value = sizeof...(A);
};

struct HookEntry {
  const char* function;
  const char* exportName;
  int32_t fixedAnswer;
  std::size_t arity;
  bool fixed() const { return fixedAnswer != PLCHOOK_NO_FIXED_ANSWER; }
};

// Every hook of the header's list, in its order.
extern const HookEntry kHookEntries[];
extern const std::size_t kHookEntryCount;
const HookEntry& HookNamed(const char* function);
// How many of them answer with a fixed value.
std::ptrdiff_t FixedHookCount();

// The result, and what went wrong in the call's convention, empty when nothing did: the stack
// pointer moved (a callee that pops its own arguments), a callee-saved register or control word
// came back changed, the direction flag came back set.
struct CallResult {
  int32_t value = 0;
  std::string fault;
};

using Args = std::vector<uintptr_t>;

template <class T>
uintptr_t P(T* pointer) {
  return reinterpret_cast<uintptr_t>(pointer);
}
inline uintptr_t P(const std::string& text) { return reinterpret_cast<uintptr_t>(text.c_str()); }

// The DLL under test, loaded by name from the child's folder, its hooks found by exported name.
// Hook calls are watched for faults in the memory a WatchedMemory describes.
class TestedDll {
 public:
  explicit TestedDll(const std::string& name, bool reportConvention = false);
  bool loaded() const { return module_ != nullptr; }
  DWORD loadError() const { return loadError_; }
  HMODULE module() const { return module_; }
  // Null when not exported.
  void* Find(const HookEntry& hook) const;
  void* Find(const char* function) const { return Find(HookNamed(function)); }
  // Calls the hook with these 32-bit arguments through the convention-checking thunk. With
  // `reportConvention` set, a convention fault fails `report`, once per hook, by name; the other
  // checks leave that to the checks made for it.
  CallResult Call(const char* function, std::initializer_list<uintptr_t> args, Report& report);
  CallResult Call(const HookEntry& hook, const Args& args, Report& report);

 private:
  // Never freed: held to the child's end, as the host holds it for its session, so that what an
  // unload leaves running is the load check's to find, not every check's.
  HMODULE module_;
  DWORD loadError_;
  bool reportConvention_;
  std::vector<std::string> reportedFaults_;
};

// Fails the report when the DLL did not load, or skips the check when its DllMain refused (the
// load check's failure); true then.
bool Unavailable(const TestedDll& dll, Report& report);

// The hooks of `dll` among `hooks` that it does not export, each after a space: " A B".
template <class Pick>
std::string Missing(const TestedDll& dll, Pick&& pick) {
  std::string missing;
  for (std::size_t i = 0; i < kHookEntryCount; ++i) {
    if (pick(kHookEntries[i]) && dll.Find(kHookEntries[i]) == nullptr) {
      missing += std::string(" ") + kHookEntries[i].function;
    }
  }
  return missing;
}

// Calls through the thunk: `args` pushed right to left, the stack pointer and EBX, ESI, EDI, EBP,
// the x87 control word, MXCSR's control bits and the direction flag compared after the call.
CallResult CheckedCall(void* fn, const uintptr_t* args, std::size_t count);

// Runs `body` once to settle what the system opens on first use, then `rounds` times, and fails
// the report when the process holds more handles than before.
template <class Body>
void ExpectNoHandleLeak(Report& report, const char* what, Body&& body, int rounds = 300) {
  body();
  const long before = plchook::CountProcessHandles();
  for (int i = 0; i < rounds; ++i) body();
  const long after = plchook::CountProcessHandles();
  if (after > before) {
    report.Fail(std::to_string(after - before) + " handle(s) more after " + std::to_string(rounds) +
                " rounds of " + what);
  }
}

// What guards a buffer the hook writes into: canary bytes in front and throughout, a no-access
// page right after it.
constexpr unsigned char kCanary = 0xCD;
constexpr std::size_t kFence = 64;
using GuardedBlock = plchook::GuardedPages;

// While it lives, an access violation inside [begin, begin + size) during a hook call ends the
// check as a crash with a cause: the hook's name and `onWrite` or `onRead`, in which "%lu" is
// replaced by how many bytes the address lies past `origin`. An empty text leaves that access to
// the ordinary crash report.
class WatchedMemory {
 public:
  WatchedMemory(const void* begin, std::size_t size, const void* origin, std::string onWrite,
                std::string onRead);
  WatchedMemory(const WatchedMemory&) = delete;
  WatchedMemory& operator=(const WatchedMemory&) = delete;
  ~WatchedMemory();

  uintptr_t begin, end, origin;
  std::string onWrite, onRead;
};

// The range of a loaded DLL, and when it is about to be unloaded: from the first `Unloading` on,
// a fault at an address inside that range, on any thread, ends the check as code of the unloaded
// DLL that ran (inside a mapped image an address does not fault).
void Loaded(HMODULE module);
void Unloading();
// Pumps this thread's messages for a short fixed while, for a timer or a windows hook that the
// unloaded DLL left behind, and its threads, to show themselves. Detection only: nothing seen is
// no failure.
void PumpAfterUnload();

// Addresses inside reserved, no-access memory: a hook that reads or writes through one faults.
uintptr_t Untouchable(unsigned index);

// Buffers and paths the ordinary calls of every hook point at; the project files live in an
// empty sandbox, so those calls find and delete nothing.
struct Scratch;
// The arguments each hook reads, filled as the host fills them; `unread` goes into every
// position the hook does not read.
Args OrdinaryArgs(const HookEntry& hook, Scratch& s, uintptr_t unread);

// A seeded generator (xorshift), the same sequence for the same seed everywhere.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  uint32_t Below(uint32_t n) { return n == 0 ? 0 : Next() % n; }

 private:
  uint32_t state_;
};

std::string Hex(uint32_t value);
std::string Hex16(uint32_t value);
// A text shown in a message: printable bytes as they are, others as \xNN, cut at `max`.
std::string Printable(const std::string& text, std::size_t max = 40);
bool EqualNoCase(const std::string& a, const std::string& b);

// A fresh folder below the current directory, removed with its content at scope exit. Its paths
// are in the ANSI code page, as the hooks take them.
class Sandbox {
 public:
  explicit Sandbox(const std::string& name);
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  ~Sandbox();
  const std::string& path() const { return path_; }  // absolute, no trailing backslash
  std::string Join(const std::string& relative) const { return path_ + "\\" + relative; }

 private:
  std::string path_;
};

struct Scratch {
  Scratch() : sandbox("conform-calls") {
    project = sandbox.Join("Conform.pro");
    eciFile = sandbox.Join("Conform.ECI");
  }
  Sandbox sandbox;
  std::string project, eciFile;
  char path[PLCHOOK_PATH_SIZE] = {};
  int32_t count = 0;
  PragmaMessage records[PLCHOOK_PRAGMA_MAX_MESSAGES] = {};
  uint16_t components[2] = {3, 1};
  int32_t offset = 0;
  int32_t size = 0;
  char* result = nullptr;
  std::string pragma = "parameter list subindex=2 MIN=5 MAX=1 value=9";
  std::string text1 = "conform text 1", text2 = "conform text 2";
  std::string listType = "variables";
  std::string empty;
};

}  // namespace plchook::conform

#endif
