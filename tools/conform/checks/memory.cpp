// memory: each hook called a few hundred times on its own grows neither committed memory nor the
// heap; one that grows at every call is named, with how much.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "check.h"
#include "shared/hook_table.h"
#include "shared/ordinary_args.h"
#include "shared/tested_dll.h"
#include "support/process_counts.h"

namespace plchook::conform {

namespace {

constexpr int kSettlingCalls = 20;
constexpr int kCallsPerHalf = 100;
// More than a correct DLL's caches and the system's own bookkeeping grow by in one half; a leak
// of about 700 bytes a call or more exceeds it in both.
constexpr long long kToleranceBytes = 64 * 1024;

// The bytes in use in every heap of the process, walked entry by entry, and its committed
// private memory: a leak of the heap shows in the first, one of VirtualAlloc in the second.
struct MemoryUse {
  long long heap = 0;
  long long committed = 0;
};

MemoryUse Now() {
  MemoryUse use;
  std::vector<HANDLE> heaps(64);
  DWORD count = ::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  if (count > heaps.size()) {
    heaps.resize(count);
    count = ::GetProcessHeaps(count, heaps.data());
  }
  for (DWORD i = 0; i < count && i < heaps.size(); ++i) {
    if (!::HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry = {};
    while (::HeapWalk(heaps[i], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) use.heap += entry.cbData;
    }
    ::HeapUnlock(heaps[i]);
  }
  use.committed = static_cast<long long>(plchook::CommittedBytes(plchook::Committed::kPrivate));
  return use;
}

std::string Kib(long long bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / 1024.0);
  return text;
}

}  // namespace

void CheckMemory(const ChildContext& context, Report& report) {
  TestedDll dll(context.dll);
  if (Unavailable(dll, report)) return;
  Scratch scratch;
  bool called = false;
  for (std::size_t i = 0; i < kHookEntryCount; ++i) {
    const HookEntry& hook = kHookEntries[i];
    if (dll.Find(hook) == nullptr) continue;
    called = true;
    report.Step(std::string(hook.function) + " " + std::to_string(2 * kCallsPerHalf) +
                " times, counting memory");
    const Args args = OrdinaryArgs(hook, scratch, 0);
    const auto calls = [&](int n) {
      for (int c = 0; c < n; ++c) dll.Call(hook, args, report);
    };
    calls(kSettlingCalls);
    const MemoryUse start = Now();
    calls(kCallsPerHalf);
    const MemoryUse middle = Now();
    calls(kCallsPerHalf);
    const MemoryUse end = Now();
    // Steady: grown in both halves, not once and then no more as a cache does.
    const auto steady = [&](long long MemoryUse::*part) {
      return middle.*part - start.*part > kToleranceBytes &&
             end.*part - middle.*part > kToleranceBytes;
    };
    for (const auto& [part, what] : {std::make_pair(&MemoryUse::heap, "heap in use"),
                                     std::make_pair(&MemoryUse::committed, "committed memory")}) {
      if (steady(part)) {
        const long long grown = end.*part - start.*part;
        report.Fail(std::string(hook.function) + " grows the " + what +
                    " at every call: " + Kib(grown / (2 * kCallsPerHalf)) + " a call, " +
                    Kib(grown) + " after " + std::to_string(2 * kCallsPerHalf) + " calls");
        break;
      }
    }
  }
  if (!called) report.Skip("no hook exported (see the exports check)");
}

}  // namespace plchook::conform
