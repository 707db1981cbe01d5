// The checker table against HDllCheckPragma as the host calls it: by exported name, cdecl, junk in
// the positions it does not read and more arguments than it reads. Run once under each ANSI code
// page the tests set up; the double-byte cases say what each gives.
#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "plchook.h"
#include "support/hook_library.h"

int32_t CheckUnderTest(const char* pragmaText, int32_t* messageCount, PragmaMessage* messages) {
  return plchook_test::CallHook("HDllCheckPragma", 0xDEAD, "junk", -1, pragmaText, messageCount,
                                messages, 0xBEEF, 0xFEED);
}

#include "pragma/checker_suite.h"

namespace checker_suite {
namespace {

// The code page the test was started for (PLCHOOK_TEST_CODE_PAGE), so that a locale that is not
// there fails the run instead of testing the other code page twice.
TEST(CheckPragma, RunsUnderTheCodePageAskedFor) {
  const char* wanted = std::getenv("PLCHOOK_TEST_CODE_PAGE");
  ASSERT_NE(wanted, nullptr);
  EXPECT_EQ(::GetACP(), static_cast<UINT>(std::atoi(wanted)));
}

struct CodePageCase {
  const char* what;
  const char* text;
  std::vector<Finding> doubleByte;  // under code page 932
  std::vector<Finding> singleByte;  // under code page 1252
};

const CodePageCase kCodePageCases[] = {
    {"Cyrillic m (84 7D) raised whole to 84 4D: MAX= begins at its trail byte",
     "\x84\x7D"
     "AX=1 MIN=5",
     {kExternalRange},
     {}},
    {"the same after a double-byte character",
     "\x81\x81\x84\x7D"
     "AX=1 MIN=5",
     {kExternalRange},
     {}},
    {"one byte off: 81 84 is the character, 7D stands alone",
     "\x81\x84\x7D"
     "AX=1 MIN=5",
     {},
     {}},
    {"a trail byte s is not raised on its own", "parameter list \x83subindex=3", {}, {kSubindex}},
    {"lead byte without a valid trail byte stays, the letter after it is raised",
     "\x85min=5 MAX=1",
     {kExternalRange},
     {kExternalRange}},
    {"lead byte at the end of the text", "MIN=5 MAX=1 \x84", {kExternalRange}, {kExternalRange}},
    {"full-width letters before a key",
     "\x82\x81\x82\x82min=5 max=1",
     {kExternalRange},
     {kExternalRange}},
};

TEST(CheckPragma, CodePage) {
  const UINT codePage = ::GetACP();
  ASSERT_TRUE(codePage == 932 || codePage == 1252) << codePage;
  for (const CodePageCase& c : kCodePageCases) {
    const std::vector<Finding>& expected = codePage == 932 ? c.doubleByte : c.singleByte;
    Records r;
    int32_t count = 77;
    const plchook_test::GuardedBytes text(c.text, true);
    const int32_t result = CheckUnderTest(text.c_str(), &count, r.records);
    ASSERT_EQ(count, static_cast<int32_t>(expected.size())) << c.what;
    EXPECT_EQ(result, expected.empty() ? 1 : 0) << c.what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(r.records[i].code, expected[i].code) << c.what;
      EXPECT_EQ(std::string(r.records[i].text), RecordText(expected[i].message, c.text)) << c.what;
    }
    ExpectOnlyNamedBytesWritten(r, count);
  }
}

}  // namespace
}  // namespace checker_suite
