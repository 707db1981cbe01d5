// Finding pragmas in IEC source text, and the lint's findings and report formats, with the
// portable check standing in for the DLL.
#include "lint.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "iec_pragmas.h"
#include "pragma/checker.h"

namespace {

using plchook_host::FindIecPragmas;
using plchook_host::IecPragma;

struct SourceCase {
  const char* what;
  std::string_view source;
  std::vector<IecPragma> expected;  // line, column, text, closed
};

// Most rows hide a {no} that must not be found and end with a {yes} whose position shows that the
// scan picked up again at the right byte. In "(* {no} *) {yes}" the comment takes bytes 1 to 10
// and the blank byte 11, so {yes} is at column 12. The rows that end on '$' or '(' check that a
// look at the next byte stops at the end of the source.
const SourceCase kSourceCases[] = {
    {"one pragma", "{MIN=1}", {{1, 1, "MIN=1", true}}},
    {"column in bytes on a later line",
     "VAR\r\n  {a}\n\t{b} x : INT;",
     {{2, 3, "a", true}, {3, 2, "b", true}}},
    {"line ends inside a pragma are kept and counted",
     "{SelectText=\"1:a\r\n2:b\"}\n{c}",
     {{1, 1, "SelectText=\"1:a\r\n2:b\"", true}, {3, 1, "c", true}}},
    {"block comment", "(* {no} *) {yes}", {{1, 12, "yes", true}}},
    {"block comment over lines", "(* {no}\n*) {yes}", {{2, 4, "yes", true}}},
    {"line comment", "// {no}\n{yes}", {{2, 1, "yes", true}}},
    {"single-quoted string with $ escapes", "s := '{no} $' {no}'; {yes}", {{1, 22, "yes", true}}},
    {"double-quoted string", "w := \"{no}$\"\"; {yes}", {{1, 16, "yes", true}}},
    {"a string inside a pragma does not hide its end",
     "{value='}' x} y",
     {{1, 1, "value='", true}}},
    {"comment markers inside a pragma are its text", "{(* //}", {{1, 1, "(* //", true}}},
    {"empty pragma", "{}", {{1, 1, "", true}}},
    {"single slash and parenthesis are code", "a / b (c) {p}", {{1, 11, "p", true}}},
    {"unclosed pragma runs to the end", "x {MIN=1\n", {{1, 3, "MIN=1\n", false}}},
    {"unclosed comment hides the rest", "(* {no}", {}},
    {"unclosed string hides the rest", "'{no}", {}},
    {"$ at the end of the source", "'$", {}},
    {"( at the end of the source", "{a} (", {{1, 1, "a", true}}},
};

// The sizes are asserted, not just expected, because the loop indexes both vectors with the same
// i.
TEST(FindIecPragmas, Table) {
  for (const SourceCase& c : kSourceCases) {
    const std::vector<IecPragma> found = FindIecPragmas(c.source);
    ASSERT_EQ(found.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].line, c.expected[i].line) << c.what << ", pragma " << i;
      EXPECT_EQ(found[i].column, c.expected[i].column) << c.what << ", pragma " << i;
      EXPECT_EQ(found[i].text, c.expected[i].text) << c.what << ", pragma " << i;
      EXPECT_EQ(found[i].closed, c.expected[i].closed) << c.what << ", pragma " << i;
    }
  }
}

const plchook_host::PragmaCheck kCheck = plchook::pragma::CheckPragma;

TEST(Lint, FindingsAtThePragmaInRecordOrder) {
  plchook_host::LintResult result;
  plchook_host::LintSource("a.st", "{MIN=0 MAX=9}\r\n  {MIN=5 MAX=1 value=9}", kCheck, result);
  plchook_host::LintSource("b.st", "x {MIN=", kCheck, result);
  ASSERT_EQ(result.findings.size(), 3u);
  EXPECT_EQ(result.files, 2u);
  EXPECT_EQ(result.pragmas, 3u);
  EXPECT_EQ(FormatFinding(result.findings[0]), "a.st:2:3: error: MinExtern >= MaxExtern [code 5]");
  EXPECT_EQ(FormatFinding(result.findings[1]),
            "a.st:2:3: error: Init value not between MinExtern and MaxExtern [code 6]");
  EXPECT_EQ(result.findings[1].record,
            "Init value not between MinExtern and MaxExtern (pragma \"MIN=5 MAX=1 value=9...\")");
  EXPECT_EQ(FormatFinding(result.findings[2]),
            "b.st:1:3: error: pragma is not closed by '}' [code 0]");
  EXPECT_EQ(FormatSummary(result), "3 finding(s) in 3 pragma(s) of 2 file(s)");
}

TEST(Lint, JsonEscapesEverythingThatIsNotPrintableAscii) {
  plchook_host::LintResult result;
  result.files = 1;
  result.pragmas = 1;
  result.findings.push_back({"dir\\\"q\".st", 3, 4, 6, "m", "x\r\n\t\x01\xE4"});
  EXPECT_EQ(FormatJson(result),
            "{\"files\": 1, \"pragmas\": 1, \"findings\": [\n"
            "  {\"file\": \"dir\\\\\\\"q\\\".st\", \"line\": 3, \"column\": 4, \"code\": 6, "
            "\"message\": \"m\", \"record\": \"x\\r\\n\\t\\u0001\\u00e4\"}\n]}");
  EXPECT_EQ(FormatJson(plchook_host::LintResult{}),
            "{\"files\": 0, \"pragmas\": 0, \"findings\": []}");
}

// Control characters and 0x7F are escaped, while the byte 0xE4 passes through as it is.
TEST(Lint, PrintableKeepsOneLine) {
  EXPECT_EQ(plchook_host::Printable("a\r\nb\tc\x01\x7F\xE4"), "a\\r\\nb\\tc\\x01\\x7f\xE4");
}

}  // namespace
