// Punctuation of SelectText lists.
#include "pragma/select_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

using plchook::pragma::CheckSelectText;
using plchook::pragma::PragmaText;

constexpr const char* kOk = "";
constexpr const char* kSyntax = "Syntax-Error in 'SelectText'";
constexpr const char* kNoSemicolon = "Syntax-Error in 'SelectText': ; fehlt";

struct ListCase {
  const char* what;
  const char* text;      // the whole pragma
  const char* expected;  // the error text, kOk for none
};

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
};

TEST(CheckSelectText, Table) {
  for (const ListCase& c : kListCases) {
    const PragmaText text(c.text);
    std::string_view errText = "untouched";
    const int32_t result = CheckSelectText(text, errText);
    if (*c.expected == '\0') {
      EXPECT_EQ(result, 0) << c.what;
      EXPECT_EQ(errText, "untouched") << c.what;
    } else {
      EXPECT_EQ(result, 1) << c.what;
      EXPECT_EQ(errText, c.expected) << c.what;
    }
  }
}

// In buffers of exactly their length: the scan stops at the end without reading on.
TEST(CheckSelectText, NeverReadsPastTheEnd) {
  for (const ListCase& c : kListCases) {
    const std::size_t n = std::strlen(c.text);
    std::unique_ptr<char[]> exact(new char[n]);
    std::memcpy(exact.get(), c.text, n);
    const PragmaText text(std::string_view(exact.get(), n));
    std::string_view errText;
    CheckSelectText(text, errText);
  }
}

}  // namespace
