/*
 * Checks the offset made from an address letter, two 16-bit components and a flag. B gives the
 * first component; W and D give it times 2 and 4 when the flag is zero and unchanged otherwise;
 * the other letters tried give the first times 8 plus the second. One test runs a table of values,
 * the other puts a lone component before a guard page to show that B, W and D leave the second
 * unread.
 */
#include "address/address_offset.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/guard_page.h"

namespace {

struct OffsetCase {
  const char* what;
  // Unsigned, so that 0xC4 arrives as 196 and not as a negative number.
  unsigned char letter;
  uint16_t c0;
  uint16_t c1;
  // Zero asks for scaling; the table tries both 1 and -1 as set.
  int32_t flag;
  int32_t expected;
};

const OffsetCase kOffsetCases[] = {
    {"byte, flag zero", 'B', 7, 0, 0, 7},
    {"byte, flag set", 'B', 7, 0, 1, 7},
    {"word scaled to bytes", 'W', 3, 0, 0, 6},
    {"word unscaled", 'W', 3, 0, 1, 3},
    {"double word scaled to bytes", 'D', 3, 0, 0, 12},
    {"double word unscaled", 'D', 3, 0, -1, 3},
    {"bit address X", 'X', 2, 5, 0, 21},
    {"bit address ignores the flag", 'X', 2, 5, 1, 21},
    {"lower-case w is a bit address", 'w', 3, 1, 0, 25},
    {"lower-case b is a bit address", 'b', 3, 1, 1, 25},
    {"L is a bit address", 'L', 1, 2, 0, 10},
    {"NUL letter is a bit address", '\0', 1, 7, 0, 15},
    {"largest bit address does not wrap at 16 bits", 'X', 65535, 65535, 0, 65535 * 9},
    {"largest word number scaled", 'W', 65535, 0, 0, 131070},
    {"largest double word number scaled", 'D', 65535, 0, 0, 262140},
    {"high byte letter stays a bit address", 0xC4, 1, 1, 0, 9},
};

TEST(IecAddressOffset, FollowsTheTable) {
  for (const OffsetCase& c : kOffsetCases) {
    const uint16_t components[2] = {c.c0, c.c1};
    EXPECT_EQ(plchook::IecAddressOffset(c.letter, components, c.flag), c.expected) << c.what;
  }
}

TEST(IecAddressOffset, ReadsOnlyTheElementForByteWordAndDoubleWord) {
  // One component right before a no-access page: a read of the second faults.
  const uint16_t element = 5;
  const plchook_test::GuardedBytes single(
      std::string_view(reinterpret_cast<const char*>(&element), sizeof element));
  for (unsigned char letter : {'B', 'W', 'D'}) {
    // The values would be 5, 10 and 20, but their size is secondary: the test is that the call
    // returns without a fault.
    EXPECT_GT(
        plchook::IecAddressOffset(letter, reinterpret_cast<const uint16_t*>(single.data()), 0), 0)
        << letter;
  }
}

}  // namespace
