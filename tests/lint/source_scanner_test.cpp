// The lint's lexical rules: what hides a pragma, what is left open, and where it is reported.
#include "source_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "codepage.h"

namespace {

using plchook::lint::Lexical;
using plchook::lint::ScanOptions;
using plchook::lint::ScanSource;

// "pragma L:C {TEXT}" and "unclosed-KIND L:C" in source order, joined by "; ".
std::string Describe(std::string_view source, const ScanOptions& options) {
  const plchook::lint::SourceScan scan = ScanSource(source, options);
  std::string out;
  std::size_t p = 0, f = 0;
  while (p < scan.pragmas.size() || f < scan.findings.size()) {
    const bool pragmaFirst =
        f == scan.findings.size() ||
        (p < scan.pragmas.size() && scan.pragmas[p].at.offset < scan.findings[f].at.offset);
    if (!out.empty()) out += "; ";
    const plchook::lint::SourcePosition at = pragmaFirst ? scan.pragmas[p].at : scan.findings[f].at;
    if (pragmaFirst) {
      out += "pragma ";
    } else {
      const Lexical kind = scan.findings[f].kind;
      out += kind == Lexical::UnclosedString    ? "string "
             : kind == Lexical::UnclosedComment ? "comment "
                                                : "brace ";
    }
    out += std::to_string(at.line) + ":" + std::to_string(at.column);
    // The cursors move only here, after the position and kind have been read through them; moving
    // one earlier would pair a position with the next entry's text.
    if (pragmaFirst) out += " {" + std::string(scan.pragmas[p++].text) + "}";
    if (!pragmaFirst) ++f;
  }
  return out;
}

// The source is built from a plain literal, so its length stops at the first NUL; a row with a NUL
// inside would need an explicit length.
struct Case {
  const char* what;
  std::string_view source;
  const char* expected;
  bool nested = false;
};

const Case kCases[] = {
    {"empty source", "", ""},
    {"one pragma", "{MIN=1}", "pragma 1:1 {MIN=1}"},
    {"empty pragma", "{}", "pragma 1:1 {}"},
    {"line ends inside a pragma are its text and counted", "{SelectText=\"1:a\r\n2:b\"}\n{c}",
     "pragma 1:1 {SelectText=\"1:a\r\n2:b\"}; pragma 3:1 {c}"},
    {"CRLF lines, columns in bytes", "VAR\r\n  {a}\r\n", "pragma 2:3 {a}"},
    {"a lone CR ends a line, LF CR are two", "VAR\r  {a}\r\r{b}\n\r{c}",
     "pragma 2:3 {a}; pragma 4:1 {b}; pragma 6:1 {c}"},
    {"a lone CR inside a pragma is its text and counted", "{a\rb} {c}\r{d}",
     "pragma 1:1 {a\rb}; pragma 2:4 {c}; pragma 3:1 {d}"},
    {"a tab is one column", "\t\t{b}", "pragma 1:3 {b}"},
    {"bytes above 127 are one column each", "\xC4rger \xE4 {p}", "pragma 1:9 {p}"},
    {"(* *) hides a pragma", "(* {no} *) {yes}", "pragma 1:12 {yes}"},
    {"(* *) over lines", "(* {no}\r\n*) {yes}", "pragma 2:4 {yes}"},
    {"/* */ hides a pragma", "/* {no}\n*/ {yes}", "pragma 2:4 {yes}"},
    {"// to the line end", "// {no}\n{yes} // {no}", "pragma 2:1 {yes}"},
    {"// at the end of the source", "{a} //", "pragma 1:1 {a}"},
    {"// to a lone CR", "// {no}\r{yes} // {no}\r{yes}", "pragma 2:1 {yes}; pragma 3:1 {yes}"},
    {"(**) is closed, (*) is not", "(**){a} (*) {no}", "pragma 1:5 {a}; comment 1:9"},
    {"/*/ is not closed", "/*/ {no}", "comment 1:1"},
    {"comments do not nest by default", "(* (* *) {p} *)", "pragma 1:10 {p}"},
    {"nested: each kind nests within itself", "(* (* *) {no} *) {yes}", "pragma 1:18 {yes}", true},
    {"nested: the other kind does not count", "/* (* */ {a} (* /* *) {b}",
     "pragma 1:10 {a}; pragma 1:23 {b}", true},
    {"nested: the outer comment left open", "(* (* *) {no}", "comment 1:1", true},
    {"not nested: /* inside /* ends at the first */", "/* /* */ {p} */", "pragma 1:10 {p}"},
    {"'...' hides a pragma, $' and $$ stay inside", "s := '{no} $' $$' {yes}", "pragma 1:19 {yes}"},
    {"\"...\" hides a pragma, $\" stays inside", "w := \"{no}$\"\"; {yes}", "pragma 1:16 {yes}"},
    {"a quote of the other kind is text", "'\"{no}' \"'{no}\" {yes}", "pragma 1:17 {yes}"},
    {"comment markers inside strings are text", "'(*' {a} \"//\" {b}",
     "pragma 1:6 {a}; pragma 1:15 {b}"},
    {"string open at its line end: reported, next line scanned", "x := 'abc\n{yes}",
     "string 1:6; pragma 2:1 {yes}"},
    {"string open at a CRLF line end", "x := \"abc\r\n{yes}", "string 1:6; pragma 2:1 {yes}"},
    {"string open at a lone CR", "x := 'abc\r{yes}", "string 1:6; pragma 2:1 {yes}"},
    {"string open at the end of the source", "{a} 'abc", "pragma 1:1 {a}; string 1:5"},
    {"$ before a line end escapes nothing", "'ab$\n{yes}", "string 1:1; pragma 2:1 {yes}"},
    {"$ before a lone CR escapes nothing", "'ab$\r{yes}", "string 1:1; pragma 2:1 {yes}"},
    {"$ at the end of the source", "'$", "string 1:1"},
    {"a } inside a quoted value ends the pragma; the quote left over is reported",
     "{value='}' x} {b}\n{c}", "pragma 1:1 {value='}; string 1:10; pragma 2:1 {c}"},
    {"comment markers inside a pragma are its text", "{(* //} {b}",
     "pragma 1:1 {(* //}; pragma 1:9 {b}"},
    {"comment open at the end of the source", "{a}\n(* {no}\n", "pragma 1:1 {a}; comment 2:1"},
    {"/* open at the end of the source", "/* {no}", "comment 1:1"},
    {"pragma open at the end of the source", "x {MIN=1\n", "brace 1:3"},
    {"single slash and parenthesis are code", "a / b (c) {p}", "pragma 1:11 {p}"},
    {"( and / at the end of the source", "{a} ( /", "pragma 1:1 {a}"},
};

// Options are made anew for each row, so nesting switched on by one does not leak into the next. A
// mismatch is reported with the row's description and the remaining rows still run.
TEST(ScanSource, Table) {
  for (const Case& c : kCases) {
    ScanOptions options;
    options.nestedComments = c.nested;
    EXPECT_EQ(Describe(c.source, options), c.expected) << c.what;
  }
}

// Under code page 932 a character's second byte that looks like a delimiter is not one; a lead
// byte before a byte that makes no character with it stands alone, as under 1252.
TEST(ScanSource, DoubleByteCharactersStayWhole) {
  const plchook::codepages::CodePage& cp932 = *plchook::codepages::Find(932);
  ScanOptions sjis;
  // Fills the table for every possible byte pair, indexed by the unsigned values of both bytes,
  // since a plain char above 127 may be negative.
  for (unsigned lead = 0; lead < 256; ++lead) {
    for (unsigned trail = 0; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      // A pair counts only if decoding takes both bytes as one character. Where it takes just one,
      // the entry stays false and the second byte keeps its meaning as a delimiter.
      sjis.pairs[lead][trail] = plchook::codepages::Decode(cp932, pair, 2).length == 2;
    }
  }
  const struct {
    const char* what;
    std::string_view source;
    const char* withPairs;
    const char* byteWise;
  } pairs[] = {
      {"second byte '}' inside a pragma", "{\x83}x}", "pragma 1:1 {\x83}x}", "pragma 1:1 {\x83}"},
      {"second byte '{' in code", "\x83{ {p}", "pragma 1:4 {p}", "pragma 1:2 { {p}"},
  };
  for (const auto& c : pairs) {
    EXPECT_EQ(Describe(c.source, sjis), c.withPairs) << c.what;
    EXPECT_EQ(Describe(c.source, ScanOptions{}), c.byteWise) << c.what;
  }
  const struct {
    const char* what;
    std::string_view source;
    const char* expected;
  } alone[] = {
      {"lead byte before the closing quote", "x := 'a\x81'; {p}", "pragma 1:12 {p}"},
      {"lead byte before the comment's end", "(* a\x81*) {p}", "pragma 1:9 {p}"},
      {"lead byte before an opening quote", "x\x81'{parameter list subindex=1}", "string 1:3"},
      {"lead byte before '}' that makes no character", "{a\x85}b}", "pragma 1:1 {a\x85}"},
      {"lead byte before $ of an escape", "'\x81$'' {p}", "pragma 1:7 {p}"},
      {"lead byte before a line end", "'\x83\n{p}", "string 1:1; pragma 2:1 {p}"},
      {"lead byte before a lone CR", "'\x83\r{p}", "string 1:1; pragma 2:1 {p}"},
      {"lead byte at the end of the source", "{a}\x83", "pragma 1:1 {a}"},
  };
  for (const auto& c : alone) {
    // Checking with the table as well as without it catches a scanner that skips the byte after
    // any lead byte without looking up the pair.
    EXPECT_EQ(Describe(c.source, sjis), c.expected) << c.what;
    EXPECT_EQ(Describe(c.source, ScanOptions{}), c.expected) << c.what;
  }
}

}  // namespace
