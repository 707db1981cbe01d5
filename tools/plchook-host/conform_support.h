// What the checks share in their child process: the DLL's hooks called through a thunk that
// watches the calling convention, handle counting, guarded memory, untouchable addresses.
#ifndef PLCHOOK_HOST_CONFORM_SUPPORT_H
#define PLCHOOK_HOST_CONFORM_SUPPORT_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "conform.h"
#include "plchook_hooks.hpp"
#include "win32_files.h"
#include "win32_handles.h"

namespace plchook_host::conform {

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

extern const HookEntry kHookEntries[];
extern const std::size_t kHookEntryCount;
const HookEntry& HookNamed(const char* function);

// What went wrong in one call's convention, empty when nothing did: the stack pointer moved (a
// callee that pops its own arguments) or a callee-saved register came back changed.
struct CallResult {
  int32_t value = 0;
  std::string fault;
};

// The DLL under test, loaded by name from the child's folder, its hooks found by exported name.
class TestedDll {
 public:
  explicit TestedDll(const std::string& name, bool reportConvention = false);
  bool loaded() const { return static_cast<bool>(module_); }
  HMODULE module() const { return module_.get(); }
  // Null when not exported.
  void* Find(const HookEntry& hook) const;
  void* Find(const char* function) const { return Find(HookNamed(function)); }
  // Calls the hook with these 32-bit arguments through the convention-checking thunk. With
  // `reportConvention` set, a convention fault fails `report`, once per hook, by name; the other
  // checks leave that to the checks made for it.
  CallResult Call(const char* function, std::initializer_list<uintptr_t> args, Report& report);
  CallResult Call(const HookEntry& hook, const std::vector<uintptr_t>& args, Report& report);

 private:
  plchook::Module module_;
  bool reportConvention_;
  std::vector<std::string> reportedFaults_;
};

// Calls through the thunk: `args` pushed right to left, the stack pointer and EBX, ESI, EDI, EBP
// compared after the call. Returns the fault text, empty when none.
CallResult CheckedCall(void* fn, const uintptr_t* args, std::size_t count);

using plchook::CountProcessHandles;

// Runs `body` once to settle what the system opens on first use, then `rounds` times, and fails
// the report when the process holds more handles than before.
template <class Body>
void ExpectNoHandleLeak(Report& report, const char* what, Body&& body, int rounds = 300) {
  body();
  const long before = CountProcessHandles();
  for (int i = 0; i < rounds; ++i) body();
  const long after = CountProcessHandles();
  if (after > before) {
    report.Fail(std::to_string(after - before) + " handle(s) more after " + std::to_string(rounds) +
                " rounds of " + what);
  }
}

// Bytes whose last one is followed at once by a no-access page; `readOnly` makes them read-only
// too, so a write faults as well.
class GuardedBlock {
 public:
  explicit GuardedBlock(std::size_t capacity);
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;
  ~GuardedBlock();
  // `size` bytes ending at the no-access page.
  char* Tail(std::size_t size) const { return end_ - size; }
  char* end() const { return end_; }
  std::size_t capacity() const { return capacity_; }
  void SetReadOnly(bool readOnly);

 private:
  char* base_ = nullptr;
  char* end_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t dataBytes_ = 0;
};

// Addresses inside reserved, no-access memory: a hook that reads or writes through one faults.
uintptr_t Untouchable(unsigned index);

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
// A text shown in a message: printable bytes as they are, others as \xNN, cut at `max`.
std::string Printable(const std::string& text, std::size_t max = 40);

// A fresh folder below the current directory, removed with its content at scope exit.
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

using plchook::RemoveTree;

}  // namespace plchook_host::conform

#endif
