// Punctuation of SelectText lists.
#include "pragma/select_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "pragma/select_text_reference.h"
#include "support/guard_page.h"

namespace {

using plchook::pragma::CheckSelectText;
using plchook::pragma::PragmaText;
using plchook::pragma::Rule;

// An empty optional stands for a well-formed list or no list at all; the check returns false for
// both, so the table does not tell them apart.
constexpr std::optional<Rule> kOk;
constexpr std::optional<Rule> kSyntax = Rule::kSelectTextSyntax;
// Reported at the digit that starts the next entry, not at the line end itself: a line end
// followed by the closing quote is still well formed.
constexpr std::optional<Rule> kNoSemicolon = Rule::kSelectTextSemicolon;

// One field holds both results of a check: whether `expected` has a value is the return value, and
// the value is the rule written to `error`.
struct ListCase {
  const char* what;
  const char* text;              // the whole pragma
  std::optional<Rule> expected;  // the error, kOk for none
};

// Example: in 1:On\n2:Off the line end closes the first entry, and the 2 then opens another with
// no semicolon between them, so kNoSemicolon. In 1:On\n;2:Off the semicolon comes where only
// blanks, a digit or the closing quote may stand, so kSyntax. A tab ends an entry's text, while a
// space belongs to it.
const ListCase kListCases[] = {
    {"two entries", "SelectText=\"1:On;2:Off\"", kOk},
    {"line end without semicolon before another entry", "SelectText=\"1:On\n2:Off\"", kNoSemicolon},
    {"CR LF without semicolon before another entry", "SelectText=\"1:On\r\n2:Off\"", kNoSemicolon},
    {"tab ends an entry like a line end", "SelectText=\"1:On\t2:Off\"", kNoSemicolon},
    {"semicolon, then line end", "SelectText=\"1:On;\n2:Off\"", kOk},
    {"line end, then the closing quote", "SelectText=\"1:On\n\"", kOk},
    {"trailing semicolon", "SelectText=\"1:On;\"", kOk},
    {"empty list", "SelectText=\"\"", kOk},
    {"whitespace only", "SelectText=\" \t\r\n\"", kOk},
    {"letter for a number", "SelectText=\"x:On\"", kSyntax},
    {"space inside the number", "SelectText=\"1 :On\"", kSyntax},
    {"number without colon before the closing quote", "SelectText=\"12\"", kSyntax},
    {"semicolon at an entry's start after a line end", "SelectText=\"1:On\n;2:Off\"", kSyntax},
    {"semicolon at the list's start", "SelectText=\";1:On\"", kSyntax},
    {"spaces belong to the text", "SelectText=\"1:Very long text with spaces;2:B\"", kOk},
    {"empty entry text", "SelectText=\"1:;2:\"", kOk},
    {"colon inside the text", "SelectText=\"1:a:b\"", kOk},
    {"multi-digit numbers, leading whitespace", "SelectText=\"  10:Ten;\n 200:Many\"", kOk},
    {"negative number", "SelectText=\"-1:On\"", kSyntax},
    {"no list at all", "value=5 MIN=0", kOk},
    {"key without its opening quote is no list", "SelectText=1:On", kOk},
    {"key in lower case is found and its list scanned", "selecttext=\"1:On\n2:Off\"", kNoSemicolon},
    {"only the first list is scanned", "SelectText=\"1:On\" SelectText=\"x\"", kOk},
    {"end of text at an entry's start", "SelectText=\"1:On;", kSyntax},
    {"end of text right after the key", "SelectText=\"", kSyntax},
    {"end of text inside a number", "SelectText=\"12", kSyntax},
    {"end of text inside an entry's text", "SelectText=\"1:On", kSyntax},
    {"end of text after a line end", "SelectText=\"1:On\n", kSyntax},
    {"carriage return alone ends an entry like a line end", "SelectText=\"1:On\r2:Off\"",
     kNoSemicolon},
    {"sixteen blanks and more between entries", "SelectText=\"1:On;\r\n                  2:Off\"",
     kOk},
    {"an entry right after sixteen blanks", "SelectText=\"                1:On;2:Off\"", kOk},
    {"sixteen blanks after a line end, then an entry", "SelectText=\"1:On\n                2:Off\"",
     kNoSemicolon},
    {"end of text where sixteen bytes of an entry end", "SelectText=\"1:abcdefghijklmn", kSyntax},
};

TEST(CheckSelectText, Table) {
  for (const ListCase& c : kListCases) {
    const PragmaText text(c.text);
    Rule error = Rule::kValueSyntax;  // no rule of the list: untouched when it is well formed
    // True means that a fault was found, not that the list is good.
    const bool found = CheckSelectText(text, error);
    EXPECT_EQ(found, c.expected.has_value()) << c.what;
    // For a good list value_or falls back to the value set above, so a write to `error` without a
    // fault fails here.
    EXPECT_EQ(error, c.expected.value_or(Rule::kValueSyntax)) << c.what;
  }
}

// The list's start is where the caller says, the text's first byte included.
TEST(CheckSelectText, ListAtTheTextsStart) {
  Rule error = Rule::kValueSyntax;
  EXPECT_TRUE(CheckSelectText(PragmaText("1:On\n2:Off\""), 0, error));
  EXPECT_EQ(error, kNoSemicolon);
  // -1 is what a key search returns for an absent key: the same faulty bytes then count as no
  // list.
  EXPECT_FALSE(CheckSelectText(PragmaText("1:On\n2:Off\""), -1, error));
}

// In buffers of exactly their length: the scan stops at the end without reading on.
TEST(CheckSelectText, NeverReadsPastTheEnd) {
  for (const ListCase& c : kListCases) {
    // strlen leaves out the terminating NUL, so the copy has none that could stop a scan running
    // too far.
    const std::size_t n = std::strlen(c.text);
    std::unique_ptr<char[]> exact(new char[n]);
    std::memcpy(exact.get(), c.text, n);
    const PragmaText text(std::string_view(exact.get(), n));
    Rule error;
    CheckSelectText(text, error);
  }
}

// Lists of many entries, mostly well formed, with the faults the scan knows placed anywhere, in
// texts that end at a no-access page: the check agrees with the plain one-byte-at-a-time scan,
// also where sixteen bytes are read at a time.
TEST(CheckSelectText, AgreesWithAPlainScan) {
  const char* const pieces[] = {
      "1", "23",   "456", "7890123456789012", ":",  ";", "\r\n", "\n",      "\t",
      " ", "    ", "On",  "Normal speed",     "\"", "x", "-",    "\x84\x7D"};
  // A fixed seed repeats the same texts on each run of a build. Another compiler may build
  // different ones, since the order of the draws within one expression below is unspecified.
  std::mt19937 random(7);
  for (int round = 0; round < 4000; ++round) {
    std::string source = "SelectText=\"";
    const int count = static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) {
      // Mostly the shape of a good entry, so the scan gets far.
      if (random() % 4 != 0) {
        // The empty text gives entries such as 7:; which are well formed. One such as 123:Normal
        // speed; takes seventeen bytes, so entries start at varying offsets within sixteen-byte
        // steps.
        const char* const texts[] = {"On", "Normal speed", ""};
        source += std::to_string(random() % 1000) + ":" + texts[random() % 3] +
                  (random() % 2 == 0 ? ";\r\n" : ";");
      } else {
        source += pieces[random() % std::size(pieces)];
      }
    }
    // Without this quote the scan may run out of text, which is a syntax error unless a quote
    // among the pieces or another fault ends it sooner.
    if (random() % 2 == 0) source += "\"";
    const plchook_test::GuardedBytes exact(source);
    const PragmaText text(std::string_view(exact.data(), exact.size()));
    Rule error{}, expectedError{};
    // 12 is the length of SelectText=" and so the list's first byte; it must change with the
    // prefix above. The reference is told the start, while the check finds it by searching for the
    // key.
    const bool expected = plchook_test::ReferenceSelectText(text.text(), 12, expectedError);
    ASSERT_EQ(CheckSelectText(text, error), expected) << source;
    // The rules are compared only after a fault, as the reference sets its rule only when it
    // returns true.
    if (expected) {
      ASSERT_EQ(error, expectedError) << source;
    }
  }
}

}  // namespace
