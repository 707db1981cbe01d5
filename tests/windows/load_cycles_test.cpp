// A host may load the DLL again for each target or project: every LoadLibrary/FreeLibrary pair
// must leave the process as it found it, in handles and in committed memory.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "plchook_hooks.hpp"
#include "support/handle_count.h"
#include "support/process_counts.h"
#include "win32_handles.h"

namespace {

// One load as a host makes it: load by name, run the pragma check (a short text and one longer than
// any fixed buffer, where a copy of the text would show), unload.
void LoadUseUnload() {
  static const std::string longText =
      "parameter list subindex=2 MIN=10 MAX=5 " + std::string(2000, 'x') + " value=7";
  const plchook::Module dll(::LoadLibraryA("plchook.dll"));
  ASSERT_TRUE(dll) << ::GetLastError();
  auto* check = reinterpret_cast<plchook::hooks::HDllCheckPragma::Fn*>(
      reinterpret_cast<void*>(::GetProcAddress(dll.get(), "HDllCheckPragma")));
  ASSERT_NE(check, nullptr);
  int32_t count = 0;
  check(0, 0, 0, "parameter list subindex=2", &count, nullptr);
  EXPECT_EQ(count, 1);
  check(0, 0, 0, longText.c_str(), &count, nullptr);
  EXPECT_GE(count, 1);
}

constexpr int kCycles = 300;

TEST(LoadCycles, LeaveNoHandles) {
  ASSERT_EQ(::GetModuleHandleA("plchook.dll"), nullptr) << "the DLL must not stay loaded here";
  plchook_test::ExpectNoHandleLeak(LoadUseUnload, kCycles);
}

TEST(LoadCycles, LeaveNoCommittedMemory) {
  // Settles what the first loads leave for good (the loader's own tables, the heap's first growth).
  for (int i = 0; i < 10; ++i) LoadUseUnload();
  const std::size_t before = plchook::CommittedBytes(plchook::Committed::kPrivate);
  {
    // The walk must see memory come, or no leak could ever be found.
    void* probe = ::VirtualAlloc(nullptr, 64 * 1024, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(plchook::CommittedBytes(plchook::Committed::kPrivate), before + 64 * 1024)
        << "the walk misses committed memory";
    ::VirtualFree(probe, 0, MEM_RELEASE);
  }
  for (int i = 0; i < kCycles; ++i) LoadUseUnload();
  const std::size_t after = plchook::CommittedBytes(plchook::Committed::kPrivate);
  std::printf("committed private memory over %d load cycles: %zu -> %zu bytes\n", kCycles, before,
              after);
  // A leak of one block per load would show as kCycles blocks; the heap may still settle by a page.
  EXPECT_LE(after, before + 4096) << "committed memory grew by " << after - before << " bytes over "
                                  << kCycles << " cycles";
}

}  // namespace
