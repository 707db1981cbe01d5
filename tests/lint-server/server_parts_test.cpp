// The language server's parts: the message reader, positions, the documents and the lint of an
// editor's text against the command line's lint of the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "baseline.h"
#include "codepage.h"
#include "document_lint.h"
#include "document_store.h"
#include "file_uri.h"
#include "lint.h"
#include "lint_document.h"
#include "message_reader.h"
#include "pragma/checker.h"
#include "pragma/rules.h"
#include "source_bytes.h"
#include "text_positions.h"

namespace {

namespace server = plchook::lint_server;
namespace lint = plchook::lint;
namespace codepages = plchook::codepages;
using server::Frame;

std::string Framed(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// "B:text" for a body, "X" for a bad frame.
std::vector<std::string> Read(std::string_view stream, std::size_t piece, bool* inFrame = nullptr) {
  server::MessageReader reader(64, 128);
  std::vector<Frame> frames;
  for (std::size_t i = 0; i < stream.size(); i += piece)
    reader.Feed(stream.substr(i, piece), frames);
  if (inFrame != nullptr) *inFrame = reader.InFrame();
  std::vector<std::string> shown;
  for (const Frame& f : frames) shown.push_back(f.kind == Frame::Kind::kBody ? "B:" + f.text : "X");
  return shown;
}

TEST(MessageReader, FramesWholeAndInEveryPiece) {
  const std::string big(65, 'x');
  const struct {
    const char* what;
    std::string stream;
    std::vector<std::string> frames;
  } cases[] = {
      {"one", Framed("{}"), {"B:{}"}},
      {"two together", Framed("[1]") + Framed("[2]"), {"B:[1]", "B:[2]"}},
      {"other fields, any letter case, LF alone",
       "content-type: application/vscode-jsonrpc; charset=utf-8\r\nCONTENT-LENGTH:  3 \n\r\n[3]",
       {"B:[3]"}},
      {"an empty body", "Content-Length: 0\r\n\r\n" + Framed("a"), {"B:", "B:a"}},
      {"no length", "Content-Type: x\r\n\r\n" + Framed("a"), {"X", "B:a"}},
      {"a length that is no number", "Content-Length: 1x\r\n\r\n{}" + Framed("a"), {"X", "B:a"}},
      {"a negative length", "Content-Length: -1\r\n\r\n" + Framed("a"), {"X", "B:a"}},
      {"a length beyond any size",
       "Content-Length: 99999999999999999999999\r\n\r\n" + Framed("a"),
       {"X", "B:a"}},
      {"two lengths that differ",
       "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab" + Framed("a"),
       {"X", "B:a"}},
      {"a body larger than taken, passed over", Framed(big) + Framed("a"), {"X", "B:a"}},
      {"a header larger than taken", std::string(200, 'h') + "\r\n" + Framed("a"), {"X", "B:a"}},
      {"no header at all: JSON alone", "{\"jsonrpc\":\"2.0\"}\r\n" + Framed("a"), {"X", "B:a"}},
      {"blank lines between frames", "\r\n\r\n" + Framed("a"), {"B:a"}},
  };
  for (const auto& c : cases) {
    for (std::size_t piece : {c.stream.size(), std::size_t{1}, std::size_t{7}}) {
      EXPECT_EQ(Read(c.stream, piece), c.frames) << c.what << ", in pieces of " << piece;
    }
  }
}

TEST(MessageReader, KnowsWhenTheInputStopsInsideAFrame) {
  const struct {
    std::string stream;
    bool inFrame;
  } cases[] = {
      {"", false},
      {Framed("{}"), false},
      {"Content-Len", true},
      {"Content-Length: 4\r\n\r\n{}", true},
      {"Content-Length: 4\r\n", true},
  };
  for (const auto& c : cases) {
    bool inFrame = false;
    Read(c.stream, 3, &inFrame);
    EXPECT_EQ(inFrame, c.inFrame) << c.stream;
  }
}

TEST(TextPositions, OffsetsAndPositionsInBothEncodings) {
  // "Ä" is 2 bytes and one UTF-16 unit, the clef 4 bytes and two units.
  const std::string text =
      "a\xC3\x84\xF0\x9D\x84\x9E"
      "b\r\nx\ry\n";
  const server::LineIndex lines(text);
  ASSERT_EQ(lines.Lines(), 4u);
  using E = server::PositionEncoding;
  const struct {
    const char* what;
    server::Position at;
    E encoding;
    std::size_t offset;
  } cases[] = {
      {"line start", {0, 0}, E::kUtf16, 0},
      {"after a two-byte character", {0, 2}, E::kUtf16, 3},
      {"after an astral character", {0, 4}, E::kUtf16, 7},
      {"inside a surrogate pair: its start", {0, 3}, E::kUtf16, 3},
      {"past the line's end: before CR LF", {0, 99}, E::kUtf16, 8},
      {"after a lone CR", {2, 1}, E::kUtf16, 13},
      {"the empty last line", {3, 0}, E::kUtf16, 14},
      {"past the last line", {9, 0}, E::kUtf16, 14},
      {"UTF-8: bytes", {0, 3}, E::kUtf8, 3},
      {"UTF-8: inside a character, its start", {0, 5}, E::kUtf8, 3},
      {"UTF-8: after the clef", {0, 7}, E::kUtf8, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(server::OffsetOf(text, lines, c.at, c.encoding), c.offset) << c.what;
  }
  for (std::size_t offset : {0u, 1u, 3u, 7u, 8u, 11u, 12u, 13u}) {
    for (E e : {E::kUtf16, E::kUtf8}) {
      EXPECT_EQ(server::OffsetOf(text, lines, server::PositionOf(text, lines, offset, e), e),
                offset)
          << offset;
    }
  }
}

TEST(DocumentStore, IncrementalChangesInOrder) {
  server::DocumentStore store;
  const std::string uri = "file:///c%3A/p/a.st";
  store.Open(uri, "\xF0\x9D\x84\x9E{MIN=1}\nVAR\n", 1);
  std::vector<server::TextChange> changes = {
      {server::Position{0, 3}, server::Position{0, 6}, "MAX"},  // after the clef's two units
      {server::Position{1, 3}, server::Position{1, 3}, "\r\nEND_VAR"},
      {server::Position{2, 0}, server::Position{2, 0}, "\xC3\xA4"},
  };
  ASSERT_TRUE(store.Change(uri, 2, changes, server::PositionEncoding::kUtf16));
  EXPECT_EQ(store.Find(uri)->text,
            "\xF0\x9D\x84\x9E{MAX=1}\nVAR\r\n\xC3\xA4"
            "END_VAR\n");
  EXPECT_EQ(store.Find(uri)->version, 2);
  std::vector<server::TextChange> whole = {{{}, {}, "x"}};
  ASSERT_TRUE(store.Change(uri, 3, whole, server::PositionEncoding::kUtf8));
  EXPECT_EQ(store.Find(uri)->text, "x");
  EXPECT_FALSE(store.Change("file:///C:/p/a.st", 4, whole, server::PositionEncoding::kUtf8))
      << "another spelling of the URI is another document";
}

TEST(FileUri, PathsOfUris) {
  const struct {
    const char* uri;
    const char* path;
  } cases[] = {
      {"file:///home/u/a%20b.st", "/home/u/a b.st"},
      {"file:///c%3A/Users/a.st", "c:/Users/a.st"},
      {"file:///C:/Users/a.st", "C:/Users/a.st"},
      {"file://server/share/a.st", "//server/share/a.st"},
      {"FILE:///x.st#frag", "/x.st"},
      {"untitled:Untitled-1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(server::PathOfUri(c.uri), c.path) << c.uri;
  EXPECT_EQ(server::UriOfPath("c:/a b/x.st"), "file:///c%3A/a%20b/x.st");
  EXPECT_EQ(server::PathOfUri(server::UriOfPath("/tmp/\xC3\xA4.st")), "/tmp/\xC3\xA4.st");
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the command line's library finds in the same bytes.
lint::LintResult CommandLineResult(std::string_view bytes, const codepages::CodePage& cp) {
  lint::LintContext context;
  context.check = [&cp](const char* text, int32_t* count, PragmaMessage* records) {
    return plchook::pragma::CheckPragmaFolded(text, count, records, cp.fold);
  };
  context.toUtf8 = [&cp](std::string_view t) { return codepages::ToUtf8(cp, t); };
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (cp.fold.row[lead] == 0) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      context.scan.pairs[lead][trail] = codepages::Decode(cp, pair, 2).length == 2;
    }
  }
  // As the command line reads a file: its encoding found from its bytes.
  const codepages::Encoder encoder(cp);
  lint::SourceReading reading;
  reading.codePage = {cp.number,
                      [&](char32_t c, std::string& out) { return encoder.Append(c, out); }};
  std::vector<lint::LintResult> parts;
  lint::LintScratch scratch;
  lint::LintChoices choices;
  choices.fingerprints = true;
  lint::LintDocument("a.st", lint::SourceReader::Plain, bytes, reading, context, choices, parts,
                     scratch);
  lint::LintResult result;
  for (const lint::LintResult& part : parts) result.Append(part);
  return result;
}

// The same, "line:rule" each of those not suppressed.
std::vector<std::string> CommandLineFindings(std::string_view bytes,
                                             const codepages::CodePage& cp) {
  std::vector<std::string> shown;
  for (const lint::Finding& f : CommandLineResult(bytes, cp).findings) {
    if (!f.suppressed)
      shown.push_back(std::to_string(f.line) + ":" + std::string(lint::Rules()[f.rule].id));
  }
  return shown;
}

std::vector<std::string> EditorFindings(const server::DocumentLinter& linter, std::string_view text,
                                        std::string_view path = "a.st") {
  const server::LineIndex lines(text);
  std::vector<std::string> shown;
  for (const server::TextFinding& f : linter.Lint(path, text)) {
    shown.push_back(std::to_string(lines.LineOf(f.begin) + 1) + ":" + f.rule);
  }
  return shown;
}

TEST(DocumentLint, TheCommandLinesFindingsForTheSameBytes) {
  // Non-ASCII before pragmas in each code page, the example, suppressions, a lexical fault.
  const struct {
    unsigned codePage;
    std::string bytes;
  } cases[] = {
      {1252, FileBytes(PLCHOOK_EXAMPLES "/parameters.st")},
      {1252,
       "(* \xC4\xE9\x80 *) a : INT; {MIN=5 MAX=1}\n"
       "b : INT; {value=x} (* plchook-lint: ignore value-syntax *)\n"
       "c : INT; {subindex=1 parameter list} 'open\n"},
      {932,
       "(* \x83\x65\x83\x58\x83\x67 *) a : INT; {MIN=5 MAX=1}\n"
       "\x88\xa4 {MAX=\x83\x73}\n"},
  };
  for (const auto& c : cases) {
    const codepages::CodePage& cp = *codepages::Find(c.codePage);
    server::DocumentLinter linter;
    server::LintSettings settings;
    settings.codePage = c.codePage;
    ASSERT_EQ(linter.Configure(settings), "");
    const std::string text = codepages::ToUtf8(cp, c.bytes);
    EXPECT_EQ(EditorFindings(linter, text), CommandLineFindings(c.bytes, cp)) << c.bytes;
    EXPECT_EQ(server::SourceBytes(cp, text).Bytes(), c.bytes) << "the editor's text is the bytes";
  }
}

TEST(DocumentLint, RangesMessagesAndWhatTheEditorDecodedWrongly) {
  server::DocumentLinter linter;
  ASSERT_EQ(linter.Configure({}), "");
  // An astral character has no place in 1252: it is told, and linted as the host reads '?'.
  const std::string text = "\xC3\x84\xF0\x9D\x84\x9E {MIN=5 MAX=1}\n";
  const std::vector<server::TextFinding> found = linter.Lint("a.st", text);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].rule, "unheld-character");
  EXPECT_EQ(text.substr(found[0].begin, found[0].end - found[0].begin), "\xF0\x9D\x84\x9E");
  EXPECT_EQ(text.substr(found[1].begin, found[1].end - found[1].begin), "{MIN=5 MAX=1}");
  EXPECT_EQ(found[1].rule, "external-range-empty");
  EXPECT_EQ(found[1].message, "MinExtern >= MaxExtern [code 5]");

  const std::vector<server::TextFinding> decoded =
      linter.Lint("a.st", "a \xEF\xBF\xBD {MIN=5 MAX=1}\n{MIN=x}\n");
  ASSERT_EQ(decoded.size(), 1u) << "one finding, not the findings of a misread text";
  EXPECT_EQ(decoded[0].begin, 2u);
}

TEST(DocumentLint, RulesIgnoredAndACodePageRefused) {
  server::DocumentLinter linter;
  server::LintSettings settings;
  settings.ignored.assign(lint::Rules().size(), false);
  settings.ignored[lint::RuleIndexOfId("init-value-outside-range")] = true;
  ASSERT_EQ(linter.Configure(settings), "");
  EXPECT_EQ(EditorFindings(linter, "{MIN=5 MAX=1 value=9}"),
            std::vector<std::string>{"1:external-range-empty"});
  settings.codePage = 437;
  EXPECT_NE(linter.Configure(settings), "");
  EXPECT_EQ(EditorFindings(linter, "{MIN=5 MAX=1 value=9}"),
            std::vector<std::string>{"1:external-range-empty"})
      << "settings that cannot be used leave those before";
}

TEST(DocumentLint, TheBaselineKeepsOutWhatTheCommandLineKeepsOut) {
  // A pragma's finding and an unclosed string, both of which a baseline hides on the command line.
  const std::string bytes = "a : INT; {MIN=5 MAX=1}\nb : STRING := 'open\n";
  server::LintSettings settings;
  settings.baselineFolder = lint::BaselinePlace("/repo");
  for (const lint::Finding& f : CommandLineResult(bytes, *codepages::Find(1252)).findings) {
    const std::string_view rule = lint::Rules()[f.rule].id;
    settings.baseline.push_back(
        {lint::RelativePlace(settings.baselineFolder, lint::BaselinePlace("/repo/a.st")),
         std::string(rule), lint::BaselineFingerprint(f.fingerprint, rule)});
  }
  ASSERT_EQ(settings.baseline.size(), 2u);
  server::DocumentLinter linter;
  ASSERT_EQ(linter.Configure(settings), "");
  EXPECT_EQ(EditorFindings(linter, bytes, "/repo/a.st"), std::vector<std::string>{});
}

TEST(DocumentLint, SuppressionFixesLeaveTheirFindingOut) {
  server::DocumentLinter linter;
  ASSERT_EQ(linter.Configure({}), "");
  const struct {
    const char* what;
    std::string text;
    std::string rule;
  } cases[] = {
      {"a pragma on its line", "  a : INT; {MIN=5 MAX=1}\r\n", "external-range-empty"},
      {"a pragma over lines", "a : INT; {MIN=5\n MAX=1\n value=9} b : INT;\n",
       "init-value-outside-range"},
      {"a comment there already", "{MIN=x value=y} (* plchook-lint: ignore value-syntax *)\n",
       "minextern-syntax"},
      {"a comment alone above", "// plchook-lint: ignore value-syntax\n{MIN=x value=y}\n",
       "minextern-syntax"},
      {"after non-ASCII", "\xC3\xA4\xC3\xB6 {MIN=x}\n", "minextern-syntax"},
      {"an unclosed string, on no pragma's line", "a : INT;\n  b : STRING := 'open\n",
       "unclosed-string"},
      {"CR LF, after non-ASCII",
       "VAR\r\n  n\xC3\xA4\xC3\x9F : INT; {MIN=0 MAX=100 value=150}\r\nEND_VAR\r\n",
       "init-value-outside-range"},
  };
  for (const auto& c : cases) {
    const std::vector<server::TextFinding> before = linter.Lint("a.st", c.text);
    const auto finding =
        std::find_if(before.begin(), before.end(),
                     [&](const server::TextFinding& f) { return f.rule == c.rule; });
    ASSERT_NE(finding, before.end()) << c.what;
    const auto fixes = linter.SuppressionFixes("a.st", c.text, finding->begin, c.rule);
    ASSERT_FALSE(fixes.empty()) << c.what;
    for (const auto& fix : fixes) {
      std::string edited = c.text;
      edited.replace(fix.edit.begin, fix.edit.end - fix.edit.begin, fix.edit.text);
      EXPECT_EQ(linter.Lint("a.st", edited).size() + 1, before.size()) << c.what << ": " << edited;
    }
  }
}

TEST(DocumentLint, KeysUnderAnOffset) {
  server::DocumentLinter linter;
  ASSERT_EQ(linter.Configure({}), "");
  const std::string text = "x (* {MIN=1} *) {min=1 value='a' SelectText=\"1:a\"} {MAX";
  const struct {
    std::size_t offset;
    const char* key;  // null: none
  } cases[] = {
      {7, nullptr},     // in a comment
      {17, "MIN="},     // any letter case
      {27, "value='"},  // the longest key there
      {40, "SelectText=\""}, {0, nullptr},
  };
  for (const auto& c : cases) {
    const auto key = linter.KeyUnder(text, c.offset);
    if (c.key == nullptr) {
      EXPECT_FALSE(key) << c.offset;
    } else {
      ASSERT_TRUE(key) << c.offset;
      EXPECT_EQ(key->key, c.key);
    }
  }
  EXPECT_TRUE(linter.InPragma(text, text.size())) << "a pragma still being written";
  EXPECT_FALSE(linter.InPragma(text, 7));
}

}  // namespace
