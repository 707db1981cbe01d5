#ifndef PLCHOOK_TESTS_HANDLE_COUNT_H
#define PLCHOOK_TESTS_HANDLE_COUNT_H

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

namespace plchook_test {

// The number of kernel handles this process holds, read from the system handle table. Under Wine
// GetProcessHandleCount always answers 0, so a leak test built on it could never fail. Returns -1
// when the table cannot be read.
inline long CountProcessHandles() {
  struct Entry {  // SYSTEM_HANDLE_TABLE_ENTRY_INFO_EX
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handleValue;
    ULONG grantedAccess;
    USHORT creatorBackTraceIndex;
    USHORT objectTypeIndex;
    ULONG handleAttributes;
    ULONG reserved;
  };
  struct Table {  // SYSTEM_HANDLE_INFORMATION_EX
    ULONG_PTR count;
    ULONG_PTR reserved;
    Entry entries[1];
  };
  using Query = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
  constexpr ULONG kSystemExtendedHandleInformation = 64;
  constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004L);

  static const Query query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) return -1;
  std::vector<unsigned char> buffer(1 << 16);
  LONG status;
  ULONG needed = 0;
  while ((status = query(kSystemExtendedHandleInformation, buffer.data(),
                         static_cast<ULONG>(buffer.size()), &needed)) == kInfoLengthMismatch) {
    buffer.resize(buffer.size() * 2);
  }
  if (status < 0) return -1;
  const auto* table = reinterpret_cast<const Table*>(buffer.data());
  const ULONG_PTR self = ::GetCurrentProcessId();
  long count = 0;
  for (ULONG_PTR i = 0; i < table->count; ++i) {
    if (table->entries[i].processId == self) ++count;
  }
  return count;
}

// Runs `body` once to let the system settle what it opens on first use, then `rounds` times more,
// and fails when the process then holds more handles than before those rounds.
template <class Body>
void ExpectNoHandleLeak(Body&& body, int rounds = 200) {
  body();
  const long before = CountProcessHandles();
  ASSERT_GT(before, 0) << "the system handle table could not be read";
  for (int i = 0; i < rounds; ++i) body();
  const long after = CountProcessHandles();
  EXPECT_EQ(after, before) << "handles leaked: " << after - before << " over " << rounds
                           << " rounds";
}

}  // namespace plchook_test

#endif
