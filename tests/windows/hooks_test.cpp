// The hook surface as the host sees it: names in the export table, fixed answers, the address
// offset, and argument positions read from a cdecl call with more arguments than listed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/hook_library.h"
#include "support/scratch_dir.h"
#include "support/test_folder.h"

namespace {

using plchook_test::CallHook;
using plchook_test::Dll;

// Calls the DLL's hooks by exported name and checks their answers for argument lists shorter,
// longer or stranger than a hook would read. The fixed-answer tests walk kHooks and skip entries
// whose fixed() is false, so a hook added to that list is covered without a new test. The address
// offset runs from its own case table, and the last tests look at the module itself: its version
// resource and what loading and unloading it leaves behind.
TEST(HookLibrary, LoadsByName) { ASSERT_TRUE(Dll().loaded()) << ::GetLastError(); }

using plchook::hooks::HookInfo;
using plchook::hooks::kHooks;

TEST(HookLibrary, ExportsEveryHookOfTheHeadersList) {
  for (const HookInfo& hook : kHooks) {
    // The type void() is only a placeholder: the pointer is compared with null and not called, so
    // hooks of every signature fit one loop.
    EXPECT_NE(Dll().Get<void()>(hook.exportName), nullptr) << hook.exportName;
  }
}

TEST(FixedAnswers, WithoutArguments) {
  for (const HookInfo& hook : kHooks) {
    if (!hook.fixed()) continue;
    EXPECT_EQ(CallHook(hook.exportName), hook.fixedAnswer) << hook.exportName;
  }
}

TEST(FixedAnswers, WithNullAndManyArguments) {
  for (const HookInfo& hook : kHooks) {
    if (!hook.fixed()) continue;
    EXPECT_EQ(CallHook(hook.exportName, nullptr, nullptr, nullptr), hook.fixedAnswer)
        << hook.exportName;
    EXPECT_EQ(CallHook(hook.exportName, 1, "text", -1, nullptr, 0xFFFFFFFFu, 7, 8, 9, 10, 11, 12),
              hook.fixedAnswer)
        << hook.exportName;
  }
}

TEST(FixedAnswers, PostCompileTakesItsStructByValue) {
  // The host pushes an ErrorDesc of its own size; cdecl leaves the stack to the caller.
  struct HostErrorDesc {
    int32_t fields[16];
  };
  char text[] = "project";
  EXPECT_EQ(CallHook(PLCHOOK_EXPORT_HDllPostCompile, text, 3, HostErrorDesc{}), 0);
}

struct OffsetCall {
  const char* what;
  uint32_t letterArgument;  // only its low byte is the letter
  uint16_t components[2];
  int32_t flag;
  int32_t expected;
};

// With flag 0 the first component is scaled by the letter's size, 3 to 6 for W and 3 to 12 for D;
// flags 1 and 5 both leave it at 3. X gives the first component times 8 plus the second: 2 and 5
// make 21, and 65535 twice makes 524280 + 65535 = 589815, which no longer fits 16 bits.
const OffsetCall kOffsetCalls[] = {
    {"W scaled", 'W', {3, 0}, 0, 6},
    {"W unscaled", 'W', {3, 0}, 1, 3},
    {"D scaled", 'D', {3, 0}, 0, 12},
    {"D unscaled", 'D', {3, 0}, 5, 3},
    {"B", 'B', {9, 0}, 0, 9},
    {"X bit address", 'X', {2, 5}, 0, 21},
    {"lower-case w is a bit address", 'w', {3, 1}, 0, 25},
    {"only the low byte is the letter", 0x1234'5600u | 'W', {3, 0}, 0, 6},
    {"largest bit address", 'X', {65535, 65535}, 1, 589815},
};

TEST(AddressOffset, ReadsArgumentsThreeSixEightAndTen) {
  for (const OffsetCall& c : kOffsetCalls) {
    // No row expects this value, so a hook that returns 1 without writing the result is caught.
    int32_t result = -12345;
    // Unread positions carry junk; two extra arguments follow the tenth.
    EXPECT_EQ(CallHook("HDllGetIECAddressOffsetEx", 0xDEAD, 0xBEEF, c.letterArgument, 0xDEAD,
                       0xBEEF, c.components, 0xDEAD, c.flag, 0xBEEF, &result, 0xDEAD, 0xBEEF),
              1)
        << c.what;
    EXPECT_EQ(result, c.expected) << c.what;
  }
}

TEST(AddressOffset, NullPointersAreRefusedNotFollowed) {
  uint16_t components[2] = {1, 1};
  int32_t result = -1;
  EXPECT_EQ(CallHook("HDllGetIECAddressOffsetEx", 0, 0, 'W', 0, 0, nullptr, 0, 0, 0, &result), 0);
  // A refused call must leave the result alone as well as return 0.
  EXPECT_EQ(result, -1);
  EXPECT_EQ(CallHook("HDllGetIECAddressOffsetEx", 0, 0, 'W', 0, 0, components, 0, 0, 0, nullptr),
            0);
}

}  // namespace

namespace {

TEST(HookLibrary, CarriesAVersionResource) {
  char path[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameA(Dll().module(), path, MAX_PATH), 0u);
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(path, &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<char> data(size);
  ASSERT_TRUE(::GetFileVersionInfoA(path, 0, size, data.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // VerQueryValueA hands back pointers into data, so the vector has to outlive fixed and
  // description.
  ASSERT_TRUE(::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), 1u);
  char* description = nullptr;
  ASSERT_TRUE(::VerQueryValueA(data.data(), "\\StringFileInfo\\040904B0\\FileDescription",
                               reinterpret_cast<void**>(&description), &length));
  EXPECT_NE(std::string(description).find("plchook"), std::string::npos);
}

}  // namespace

namespace {

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

TEST(HookLibrary, LoadAndUnloadLeaveNoFileAndNoWindow) {
  plchook_test::ScratchDir dir;
  {
    plchook_test::CurrentDirectory inDir(dir.path());
    plchook_test::FreshHookLibrary fresh(dir.path());
    ASSERT_TRUE(fresh.loaded());
  }
  // Checked after the inner block, when fresh has been destroyed and only dir is left to list.
  EXPECT_TRUE(dir.Names().empty());
  int windows = 0;
  ::EnumThreadWindows(::GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&windows));
  EXPECT_EQ(windows, 0);
}

}  // namespace
