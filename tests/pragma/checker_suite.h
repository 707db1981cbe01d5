// The pragma checker's cases, shared by the native test (which calls the portable check) and the
// Windows test (which calls HDllCheckPragma in the DLL). Each including program defines
// CheckUnderTest and includes this header once.
#ifndef PLCHOOK_TESTS_PRAGMA_CHECKER_SUITE_H
#define PLCHOOK_TESTS_PRAGMA_CHECKER_SUITE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plchook.h"
#include "support/guard_page.h"

// Runs the check as the build under test offers it.
int32_t CheckUnderTest(const char* pragmaText, int32_t* messageCount, PragmaMessage* messages);

namespace checker_suite {

// A finding is told by code and text together, as rules share codes: 1 stands for four list
// messages, and 6 for both a malformed key and a value out of range.
struct Finding {
  int32_t code;
  const char* message;
};

// The texts are compared byte for byte with the start of a record, so the German wording and the
// quotes are part of what is tested.
const Finding kSubindex = {1, "'subindex' muss 0 sein"};
const Finding kBaseSubindex = {1, "'basesubindex' muss 1 sein"};
const Finding kListSyntax = {1, "Syntax-Error in 'SelectText'"};
// Told apart from the plain syntax error by where the list breaks: "1:On\n2:Off" has a good entry
// followed by another without a semicolon between, while "1 :On" is already wrong inside the
// entry.
const Finding kListSemicolon = {1, "Syntax-Error in 'SelectText': ; fehlt"};
const Finding kSyntaxMinIntern = {6, "Wrong syntax for 'MinIntern'"};
const Finding kSyntaxMaxIntern = {6, "Wrong syntax for 'MaxIntern'"};
const Finding kSyntaxMinExtern = {6, "Wrong syntax for 'MinExtern'"};
const Finding kSyntaxMaxExtern = {6, "Wrong syntax for 'MaxExtern'"};
const Finding kSyntaxValue = {6, "Wrong syntax for 'value'"};
// Equal bounds count as reversed, except where both ranges are equal in themselves and the value,
// if there is one, matches: MIN=5 MAX=5 alone is reported by the external rule, but MinIntern=3
// MaxIntern=3 MIN=2 MAX=2 is not.
const Finding kInternalRange = {4, "MinIntern >= MaxIntern"};
const Finding kExternalRange = {5, "MinExtern >= MaxExtern"};
const Finding kInitValue = {6, "Init value not between MinExtern and MaxExtern"};

struct CheckCase {
  const char* what;
  const char* text;
  // Empty means the check must return 1. The order is that of the rules, not of the keys in the
  // text.
  std::vector<Finding> expected;  // in the order written
};

const CheckCase kCheckCases[] = {
    {"no keys at all", "just a comment", {}},
    {"empty text", "", {}},
    // Lists.
    {"parameter list, subindex 0", "parameter list subindex=0", {}},
    {"parameter list, subindex 2", "parameter list subindex=2", {kSubindex}},
    {"parameter list, malformed subindex", "parameter list subindex=x", {}},
    {"parameter list, no subindex", "parameter list MIN=0", {}},
    {"subindex without a parameter list", "subindex=2", {}},
    {"keys in any case", "PARAMETER LIST SUBINDEX=\"3\"", {kSubindex}},
    {"subindex= found inside basesubindex=", "parameter list basesubindex=5", {kSubindex}},
    {"instance list without template=ARRAY", "instance list basesubindex=3", {}},
    {"instance list, template=array",
     "instance list template=array basesubindex=3",
     {kBaseSubindex}},
    {"instance list, base subindex 1", "instance list template=ARRAY basesubindex=1", {}},
    {"instance list, malformed base subindex", "instance list template=ARRAY basesubindex=", {}},
    {"template=ARRAY without instance list", "template=ARRAY basesubindex=3", {}},
    {"both lists, each rule once",
     "parameter list instance list template=ARRAY basesubindex=3",
     {kSubindex, kBaseSubindex}},
    // SelectText.
    {"good SelectText list", "SelectText=\"1:On;2:Off\"", {}},
    {"SelectText syntax error", "SelectText=\"1 :On\"", {kListSyntax}},
    {"SelectText semicolon missing", "SelectText=\"1:On\n2:Off\"", {kListSemicolon}},
    {"SelectText without closing quote", "SelectText=\"1:On;2:Off", {kListSyntax}},
    // Ranges.
    {"all bounds and value in order", "MinIntern=0 MaxIntern=100 MIN=0 MAX=10 value=5", {}},
    {"degenerate ranges, matching value", "MinIntern=0 MaxIntern=0 MIN=0 MAX=0 value=0", {}},
    {"degenerate ranges, other value", "MinIntern=0 MaxIntern=0 MIN=0 MAX=0 value=1", {kInitValue}},
    {"degenerate ranges without value", "MinIntern=3 MaxIntern=3 MIN=2 MAX=2", {}},
    {"equal external bounds alone", "MIN=5 MAX=5", {kExternalRange}},
    {"equal internal bounds, external differ",
     "MinIntern=1 MaxIntern=1 MIN=0 MAX=2",
     {kInternalRange}},
    {"internal range reversed", "MinIntern=10 MaxIntern=-10", {kInternalRange}},
    {"lone bound", "MaxIntern=1", {}},
    {"external range reversed, value below", "MIN=10 MAX=5 value=7", {kExternalRange, kInitValue}},
    {"value above MAX", "MIN=0 MAX=10 value=11", {kInitValue}},
    {"value on the bounds", "MIN=0 MAX=10 value=10 min=0", {}},
    {"value below MIN without MAX", "MIN=0 value=-1", {kInitValue}},
    {"value above MAX without MIN", "MAX=0 value=1", {kInitValue}},
    {"value without bounds", "value=99", {}},
    {"internal range never compared with the external",
     "MinIntern=0 MaxIntern=5 MIN=10 MAX=20",
     {}},
    {"value never compared with the internal range",
     "MinIntern=0 MaxIntern=5 MIN=0 MAX=100 "
     "value=50",
     {}},
    {"all three range messages",
     "MinIntern=5 MaxIntern=1 MIN=5 MAX=1 value=9",
     {kInternalRange, kExternalRange, kInitValue}},
    {"quoted string value turns the range rules off", "value='abc' MIN=10 MAX=5", {}},
    {"VALUE=' in any case", "MIN=10 MAX=5 VALUE='x'", {}},
    {"value= inside a longer key", "MIN=0 MAX=5 defaultvalue=9", {kInitValue}},
    {"value=TRUE counts as 1", "MIN=2 MAX=5 value=TRUE", {kInitValue}},
    {"quoted FALSE counts as 0", "MIN=0 MAX=1 value=\"FALSE\"", {}},
    {"TRUEX reads as TRUE", "MIN=0 MAX=1 value=TRUEX", {}},
    {"64-bit comparison", "MIN=-9223372036854775808 MAX=9223372036854775807 value=4294967296", {}},
    {"bound of 2^32 read whole, not in 32 bits", "MAX=1 MIN=4294967296", {kExternalRange}},
    {"bounds either side of 2^31", "MIN=2147483647 MAX=2147483648 value=-2147483649", {kInitValue}},
    {"ten-digit value above a nine-digit bound",
     "MIN=0 MAX=999999999 value=1000000000",
     {kInitValue}},
    {"saturated bounds compare equal",
     "MIN=99999999999999999999 MAX=99999999999999999998",
     {kExternalRange}},
    {"MIN= followed by a space", "MIN= 5", {kSyntaxMinExtern}},
    {"syntax messages in rule order",
     "value=x MAX=x MIN=x MaxIntern=x MinIntern=x",
     {kSyntaxMinIntern, kSyntaxMaxIntern, kSyntaxMinExtern, kSyntaxMaxExtern, kSyntaxValue}},
    {"empty quotes are malformed", "MaxIntern=\"\"", {kSyntaxMaxIntern}},
    // A malformed key takes no part in the range rules.
    {"malformed MIN is no bound", "MIN=x MAX=0", {kSyntaxMinExtern}},
    {"malformed value is not compared", "MIN=5 MAX=10 value=x", {kSyntaxValue}},
    {"quoted TRUE with a space is not compared", "MIN=2 MAX=5 value=\"TRUE \"", {kSyntaxValue}},
    {"malformed MAX breaks the degenerate case",
     "MinIntern=1 MaxIntern=1 MIN=1 MAX=y value=1",
     {kSyntaxMaxExtern, kInternalRange}},
    // Everything at once, in the order of the rules.
    {"every rule that can fire together",
     "parameter list instance list template=ARRAY basesubindex=3 SelectText=\"1:a\n2:b\" "
     "MinIntern=x MaxIntern=1 MIN=3 MAX=1 value=9",
     {kSubindex, kBaseSubindex, kListSemicolon, kSyntaxMinIntern, kExternalRange, kInitValue}},
    {"all eight messages a check can give with malformed keys",
     "parameter list instance list template=ARRAY basesubindex=3 SelectText=\"x\" MinIntern=x "
     "MaxIntern=x MIN=x MAX=x value=x",
     {kSubindex, kBaseSubindex, kListSyntax, kSyntaxMinIntern, kSyntaxMaxIntern, kSyntaxMinExtern,
      kSyntaxMaxExtern, kSyntaxValue}},
};

// Neither zero nor a character of the messages, so a stray NUL or letter shows. Four such bytes
// read as a code match none of the expected codes, which lets a test tell a written record from an
// unwritten one.
constexpr unsigned char kUntouched = 0xA5;

// The host's message array at full size, filled with the pattern before each check so that every
// write leaves a trace.
struct Records {
  Records() { std::memset(records, kUntouched, sizeof records); }
  PragmaMessage records[PLCHOOK_PRAGMA_MAX_MESSAGES];
};

// The text the host reads for `message` on `pragma`.
inline std::string RecordText(const char* message, const std::string& pragma) {
  return std::string(message) + " (pragma \"" + pragma.substr(0, 50) + "...\")";
}

// Every byte of every record outside the code, the flag and the text up to its NUL is as before.
inline void ExpectOnlyNamedBytesWritten(const Records& r, int32_t count) {
  // Runs over the whole array, not just the first count records, so a write into a record that was
  // not counted is found too.
  for (int32_t i = 0; i < PLCHOOK_PRAGMA_MAX_MESSAGES; ++i) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&r.records[i]);
    // Stays 0 for a record beyond the count, which must then be untouched from its first byte.
    std::size_t firstUntouched = 0;
    if (i < count) {
      // The 8 bytes before the code are not the check's to write and must keep the pattern even in
      // a record that is used.
      for (std::size_t b = 0; b < 8; ++b) EXPECT_EQ(bytes[b], kUntouched) << "record " << i;
      // The search is bounded by the size of the text field, so a missing NUL fails here instead
      // of being looked for in the next record.
      const void* nul = std::memchr(r.records[i].text, '\0', PLCHOOK_PRAGMA_TEXT_SIZE);
      ASSERT_NE(nul, nullptr) << "record " << i << " text not terminated";
      // Counted from the start of the record. The text begins at byte 13, after the code at 8 and
      // the flag at 12, so a text of 111 characters has its NUL at 124 and the pattern must resume
      // at 125.
      firstUntouched = static_cast<const unsigned char*>(nul) - bytes + 1;
    }
    // Goes to the end of the structure, so the rest of the text field is covered as well: the
    // check may not pad it with zeros.
    for (std::size_t b = firstUntouched; b < sizeof(PragmaMessage); ++b) {
      ASSERT_EQ(bytes[b], kUntouched) << "record " << i << " byte " << b;
    }
  }
}

TEST(CheckPragma, Table) {
  for (const CheckCase& c : kCheckCases) {
    Records r;
    // A leftover value no case expects: the check has to set the count itself, to 0 as well, and
    // not add to what it finds.
    int32_t count = 77;
    // The NUL is the last readable byte: a read past it faults.
    const plchook_test::GuardedBytes text(c.text, true);
    const int32_t result = CheckUnderTest(text.c_str(), &count, r.records);
    // Must hold before the records are read, since with fewer findings the loop below would
    // compare records that were never written.
    ASSERT_EQ(count, static_cast<int32_t>(c.expected.size())) << c.what;
    // The result is 1 when nothing was found and 0 otherwise, the reverse of a count.
    EXPECT_EQ(result, c.expected.empty() ? 1 : 0) << c.what;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(r.records[i].code, c.expected[i].code) << c.what << ", record " << i;
      EXPECT_EQ(r.records[i].flag, 1) << c.what << ", record " << i;
      EXPECT_EQ(std::string(r.records[i].text), RecordText(c.expected[i].message, c.text))
          << c.what << ", record " << i;
    }
    ExpectOnlyNamedBytesWritten(r, count);
  }
}

// The expected text is written out in full here and not built by RecordText, so the record's
// format is checked apart from that helper.
struct RecordTextCase {
  const char* what;
  const char* text;
  const char* expected;
};

const RecordTextCase kRecordTextCases[] = {
    {"shorter than 50 bytes: all of it, dots still appended", "MIN=5 MAX=5",
     "MinExtern >= MaxExtern (pragma \"MIN=5 MAX=5...\")"},
    {"exactly 50 bytes", "MIN=5 MAX=5 .....................................!",
     "MinExtern >= MaxExtern (pragma \"MIN=5 MAX=5 .....................................!...\")"},
    {"longer than 50 bytes: the first 50", "MIN=5 MAX=5 .....................................!XYZ",
     "MinExtern >= MaxExtern (pragma \"MIN=5 MAX=5 .....................................!...\")"},
    {"line ends kept as they are", "MIN=5\r\nMAX=5\n",
     "MinExtern >= MaxExtern (pragma \"MIN=5\r\nMAX=5\n...\")"},
    {"longest message on a long pragma: 111 characters",
     "MIN=0 MAX=1 value=2 ______________________________________________________",
     "Init value not between MinExtern and MaxExtern (pragma \"MIN=0 MAX=1 value=2 "
     "______________________________...\")"},
};

TEST(CheckPragma, RecordText) {
  for (const RecordTextCase& c : kRecordTextCases) {
    Records r;
    int32_t count = 0;
    EXPECT_EQ(CheckUnderTest(c.text, &count, r.records), 0) << c.what;
    ASSERT_EQ(count, 1) << c.what;
    EXPECT_EQ(std::string(r.records[0].text), c.expected) << c.what;
    ExpectOnlyNamedBytesWritten(r, count);
  }
  EXPECT_EQ(std::strlen(kRecordTextCases[4].expected), 111u);
}

// Reads raw bytes instead of the structure's fields, which would agree with the check even if the
// layout both are built with had moved.
TEST(CheckPragma, CodeIsLittleEndianAtEight) {
  Records r;
  int32_t count = 0;
  CheckUnderTest("MIN=1 MAX=0", &count, r.records);
  ASSERT_EQ(count, 1);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&r.records[0]);
  // MIN=1 MAX=0 breaks the external range: code 5 in four bytes, lowest first, then the flag in a
  // single byte, then the first letter of "MinExtern".
  const unsigned char expected[] = {5, 0, 0, 0, 1, 'M'};
  EXPECT_EQ(std::memcmp(bytes + 8, expected, sizeof expected), 0);
}

TEST(CheckPragma, NullPointers) {
  Records r;
  int32_t count = 77;
  // A null text is an empty one: no finding.
  EXPECT_EQ(CheckUnderTest(nullptr, &count, r.records), 1);
  EXPECT_EQ(count, 0);
  ExpectOnlyNamedBytesWritten(r, 0);
  // Nowhere to count or store: the result still tells.
  EXPECT_EQ(CheckUnderTest("MIN=1 MAX=0", nullptr, r.records), 0);
  EXPECT_EQ(CheckUnderTest("MIN=0 MAX=1", nullptr, r.records), 1);
  // Set back to a leftover value, so that the 2 below can only come from this call.
  count = 77;
  EXPECT_EQ(CheckUnderTest("MIN=1 MAX=0 value=5", &count, nullptr), 0);
  // Both findings are counted without a place to store them: 1 >= 0 for the bounds, and 5 above
  // the MAX of 0.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(CheckUnderTest(nullptr, nullptr, nullptr), 1);
}

TEST(CheckPragma, LongTextIsCheckedWhole) {
  // Keys beyond the first kilobyte count as well: nothing is cut off.
  std::string text = "SelectText=\"";
  // Each entry ends in a semicolon, so the list is good and adds no finding. The 2000 entries come
  // to more than 31,000 bytes, and a text cut off among them would lack the closing quote and give
  // a list error instead.
  for (int i = 0; i < 2000; ++i) text += std::to_string(i) + ":Entry " + std::to_string(i) + ";\n";
  text += "\" MIN=9 MAX=3";
  Records r;
  int32_t count = 0;
  EXPECT_EQ(CheckUnderTest(text.c_str(), &count, r.records), 0);
  // One finding shows two things: the long list passed, and the bounds behind it were read.
  ASSERT_EQ(count, 1);
  EXPECT_EQ(std::string(r.records[0].text), RecordText("MinExtern >= MaxExtern", text));
  ExpectOnlyNamedBytesWritten(r, count);
}

}  // namespace checker_suite

#endif
