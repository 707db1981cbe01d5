// The lint's findings and its report formats, with the portable check standing in for the DLL.
#include "lint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pragma/checker.h"
#include "pragma/rules.h"
#include "report_writers.h"

namespace {

namespace lint = plchook::lint;

// Windows-1252 as far as the tests need it: Latin-1, and 0x80 is the euro sign.
std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    // Plain char may be signed, and a byte such as 0xE4 would then be negative and fail both
    // comparisons below.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == 0x80) {
      // The euro sign is U+20AC, which takes three bytes in UTF-8.
      out += "\xE2\x82\xAC";
    } else if (c >= 0x80) {
      // The two-byte form: the top two bits of the byte go into the first, the low six into the
      // second. 0xE4 gives 0xC3 and 0xA4.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += ch;
    }
  }
  return out;
}

// For sources that are UTF-8 already, where the tests need characters of three and four bytes.
std::string Utf8Identity(std::string_view bytes) { return std::string(bytes); }

// The check with a converter of the test's choice. The converter matters for messages, records and
// columns in UTF-16 units.
lint::LintContext Context(lint::ToUtf8 toUtf8 = Cp1252ToUtf8) {
  return {plchook::pragma::CheckPragma, std::move(toUtf8), {}};
}

// Findings hold the rule as an index into Rules(); the tests compare ids, which can be read in a
// failure message.
std::string RuleId(std::size_t rule) { return std::string(lint::Rules()[rule].id); }
std::string RuleId(const lint::Finding& f) { return RuleId(f.rule); }

TEST(Lint, FindingsInSourceOrderWithRules) {
  lint::LintResult result;
  lint::LintSource("a.st", "{MIN=0 MAX=9}\r\n  {MIN=5 MAX=1 value=9} 'open\n(* {MIN=", Context(),
                   result);
  lint::LintSource("b.st", "x {MIN=", Context(), result);
  EXPECT_EQ(result.files, 2u);
  EXPECT_EQ(result.pragmas, 2u);
  EXPECT_EQ(lint::ExitStatus(result), 1);
  EXPECT_EQ(lint::WriteReport("text", result, Cp1252ToUtf8),
            "a.st:2:3: error: MinExtern >= MaxExtern [code 5]\n"
            "a.st:2:3: error: Init value not between MinExtern and MaxExtern [code 6]\n"
            "a.st:2:25: error: A string literal is not closed before the end of its line. "
            "[code 0]\n"
            "a.st:3:1: error: A block comment is not closed before the end of the file. "
            "[code 0]\n"
            "b.st:1:3: error: A pragma is not closed before the end of the file. [code 0]\n"
            "5 finding(s) in 2 pragma(s) of 2 file(s)\n");
  const std::vector<std::string> rules = {RuleId(result.findings[0]), RuleId(result.findings[1]),
                                          RuleId(result.findings[2]), RuleId(result.findings[3]),
                                          RuleId(result.findings[4])};
  EXPECT_EQ(rules,
            (std::vector<std::string>{"external-range-empty", "init-value-outside-range",
                                      "unclosed-string", "unclosed-comment", "unclosed-pragma"}));
  EXPECT_EQ(result.Record(result.findings[1]),
            "Init value not between MinExtern and MaxExtern (pragma \"MIN=5 MAX=1 value=9...\")");
  EXPECT_TRUE(result.Record(result.findings[2]).empty());
}

// A NUL would cut the text the check sees: such a source (UTF-16, say) is not passed as checked.
TEST(Lint, SourceWithNulIsNotChecked) {
  lint::LintResult result;
  const std::string_view utf16("{\0M\0I\0N\0=\0x\0}\0", 14);
  lint::LintSource("wide.st", std::string_view("{a}\n", 4), Context(), result);
  lint::LintSource("wide.st", utf16, Context(), result);
  EXPECT_EQ(result.files, 1u);
  EXPECT_TRUE(result.findings.empty());
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].reason,
            "cannot check wide.st: a NUL byte on line 1 (UTF-16 without a BOM, or binary?); "
            "sources are text");
  EXPECT_EQ(lint::ExitStatus(result), 2);
}

// Every message the check can write has a rule of its own; an unknown one still gets a rule.
TEST(Lint, EveryMessageHasItsRule) {
  // The text goes between braces below. Each must break exactly one rule, since the loop asserts a
  // single finding: MIN=0 MAX=1 value=7 has a valid range, so that just the value lies outside it.
  const std::map<std::string, std::string> pragmas = {
      {"parameter list subindex=2", "subindex-not-zero"},
      {"instance list template=ARRAY basesubindex=0", "basesubindex-not-one"},
      {"SelectText=\"x\"", "selecttext-syntax"},
      {"SelectText=\"1:a\n2:b\"", "selecttext-semicolon"},
      {"MinIntern=x", "minintern-syntax"},
      {"MaxIntern=x", "maxintern-syntax"},
      {"MIN=x", "minextern-syntax"},
      {"MAX=x", "maxextern-syntax"},
      {"value=x", "value-syntax"},
      {"MinIntern=5 MaxIntern=1", "internal-range-empty"},
      {"MIN=5 MAX=1", "external-range-empty"},
      {"MIN=0 MAX=1 value=7", "init-value-outside-range"},
  };
  for (const auto& [text, rule] : pragmas) {
    lint::LintResult result;
    lint::LintSource("p.st", "{" + text + "}", Context(), result);
    ASSERT_EQ(result.findings.size(), 1u) << text;
    EXPECT_EQ(RuleId(result.findings[0]), rule) << text;
  }
  // A message not in the table falls back to the general rule, so that a finding has an id
  // whatever the check writes.
  EXPECT_EQ(RuleId(lint::RuleIndexOfRecord(1, "something new")), "pragma-message");
  // A DLL that writes a known message under another code wrote a message of its own.
  EXPECT_EQ(RuleId(lint::RuleIndexOfRecord(6, "'subindex' muss 0 sein")), "pragma-message");
}

// A rule's index (SARIF's ruleIndex) stands: the lint's own rules first, then the check's table,
// to whose end a new rule goes. Each rule reports had is where they had it.
TEST(Lint, RuleIndicesStand) {
  const char* recorded[] = {
      "unclosed-string",      "unclosed-comment",     "unclosed-pragma",
      "pragma-message",       "invalid-suppression",  "unused-suppression",
      "subindex-not-zero",    "basesubindex-not-one", "selecttext-syntax",
      "selecttext-semicolon", "minintern-syntax",     "maxintern-syntax",
      "minextern-syntax",     "maxextern-syntax",     "value-syntax",
      "internal-range-empty", "external-range-empty", "init-value-outside-range",
      "unheld-character",
  };
  ASSERT_GE(lint::Rules().size(), std::size(recorded));
  for (std::size_t i = 0; i < std::size(recorded); ++i) EXPECT_EQ(RuleId(i), recorded[i]) << i;
  EXPECT_EQ(RuleId(lint::InvalidSuppressionRule()), "invalid-suppression");
  EXPECT_EQ(RuleId(lint::UnusedSuppressionRule()), "unused-suppression");
  EXPECT_EQ(RuleId(lint::RuleIndexOf(lint::Lexical::UnclosedPragma)), "unclosed-pragma");

  // With one rule more at the end of the check's table, every other rule keeps its index.
  std::vector<lint::Rule> longer(std::begin(plchook::pragma::kRules),
                                 std::end(plchook::pragma::kRules));
  longer.push_back({"new-rule", "NewRule", 9, "new", "s", "d", "h"});
  const std::vector<lint::Rule> rules = lint::RuleList(longer.data(), longer.size());
  ASSERT_EQ(rules.size(), lint::Rules().size() + 1);
  for (std::size_t i = 0; i < lint::Rules().size(); ++i) EXPECT_EQ(rules[i].id, RuleId(i)) << i;
  EXPECT_EQ(rules.back().id, "new-rule");
}

// Columns: bytes for people, UTF-16 code units for SARIF and the annotations.
TEST(Lint, UnicodeColumnCountsCharacters) {
  // Both columns count from 1. The euro sign takes bytes 1 to 3 and the blank byte 4, so the brace
  // is at byte 5; in UTF-16 it is one unit and the blank another, so the brace is at 3. The
  // four-byte character takes two units, which gives 6 and 4. In the code page row each byte
  // becomes one unit, so the columns agree, and a tab counts as one.
  const struct {
    const char* what;
    std::string_view source;
    lint::ToUtf8 toUtf8;
    std::size_t column, unicodeColumn;
  } cases[] = {
      {"code page bytes", "\xE4\x80 {MIN=x}", Cp1252ToUtf8, 4, 4},
      {"three-byte UTF-8", "\xE2\x82\xAC {MIN=x}", Utf8Identity, 5, 3},
      {"four-byte UTF-8 is two UTF-16 units", "\xF0\x9F\x98\x80 {MIN=x}", Utf8Identity, 6, 4},
      {"tab", "\t{MIN=x}", Utf8Identity, 2, 2},
  };
  for (const auto& c : cases) {
    lint::LintResult result;
    lint::LintSource("u.st", c.source, Context(c.toUtf8), result);
    ASSERT_EQ(result.findings.size(), 1u) << c.what;
    EXPECT_EQ(result.findings[0].column, c.column) << c.what;
    EXPECT_EQ(result.findings[0].unicodeColumn, c.unicodeColumn) << c.what;
  }
}

// Columns counted on along a line, whether findings come in source order or not.
TEST(Lint, UnicodeColumnsOfFindingsSharingALine) {
  lint::LintResult result;
  lint::LintSource("u.st", "\xC3\xA4{MIN=x}\xF0\x9F\x98\x80{MIN=y} 'a\n{MIN=z}",
                   Context(Utf8Identity), result);
  std::vector<std::string> columns;
  for (const lint::Finding& f : result.findings) {
    columns.push_back(std::to_string(f.line) + ":" + std::to_string(f.column) + "/" +
                      std::to_string(f.unicodeColumn));
  }
  EXPECT_EQ(columns, (std::vector<std::string>{"1:3/2", "1:14/11", "1:22/19", "2:1/1"}));
}

lint::LintResult SampleResult() {
  lint::LintResult result;
  result.files = 1;
  result.pragmas = 1;
  result.Add("Gr\xC3\xBCn.st", 3, 4, 4, 6, lint::RuleIndexOfRecord(6, "m"), "Wert \x80 \xE4",
             "x\r\n\t\x01\xE4");
  result.errors.push_back({"gone.st", "cannot read: not found"});
  return result;
}

TEST(Report, TextIsUtf8WithLfOnly) {
  EXPECT_EQ(lint::WriteReport("text", SampleResult(), Cp1252ToUtf8),
            "Gr\xC3\xBCn.st:3:4: error: Wert \xE2\x82\xAC \xC3\xA4 [code 6]\n"
            "1 finding(s) in 1 pragma(s) of 1 file(s); 1 file(s) could not be checked\n");
  EXPECT_EQ(lint::EscapeControls("a\r\nb\tc\x01\x7F\xE4"), "a\\r\\nb\\tc\\x01\\x7f\xE4");
}

TEST(Report, JsonCarriesCharactersNotBytes) {
  EXPECT_EQ(lint::WriteReport("json", SampleResult(), Cp1252ToUtf8),
            "{\"files\": 1, \"pragmas\": 1, \"findings\": [\n"
            "  {\"file\": \"Gr\xC3\xBCn.st\", \"line\": 3, \"column\": 4, \"code\": 6, "
            "\"rule\": \"pragma-message\", \"message\": \"Wert \xE2\x82\xAC \xC3\xA4\", "
            "\"record\": \"x\\r\\n\\t\\u0001\xC3\xA4\"}\n"
            "], \"errors\": [\n"
            "  {\"file\": \"gone.st\", \"message\": \"cannot read: not found\"}\n"
            "]}\n");
  EXPECT_EQ(lint::WriteReport("json", lint::LintResult{}, Cp1252ToUtf8),
            "{\"files\": 0, \"pragmas\": 0, \"findings\": [], \"errors\": []}\n");
  const struct {
    std::string_view utf8;
    const char* json;
  } strings[] = {
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"\x7F\x1F", "\"\\u007f\\u001f\""},
      {"\xC3\xA4\xF0\x9F\x98\x80", "\"\xC3\xA4\xF0\x9F\x98\x80\""},
      {"\xC3", "\"\xEF\xBF\xBD\""},                                  // cut-off sequence
      {"\xE4x", "\"\xEF\xBF\xBDx\""},                                // a code page byte
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogate
  };
  for (const auto& s : strings) EXPECT_EQ(lint::JsonString(s.utf8), s.json) << s.json;
}

// The emitter's two layouts, alone and inside each other: the reports' shapes are made of them.
TEST(Report, JsonEmitterLayouts) {
  using Layout = lint::JsonEmitter::Layout;
  std::string out;
  lint::JsonEmitter json(out);
  json.Object(nullptr)
      .Array("empty")
      .Close()
      .Object("inline", Layout::kOneLine)
      .Number("n", -3)
      .Bool("b", true)
      .Array("none", Layout::kOneLine)
      .Close()
      .Array("lines")
      .String(nullptr, "s")
      .Written(nullptr, "7")
      .Close()
      .Close()
      .Close()
      .EndDocument();
  EXPECT_EQ(
      out,
      "{\n  \"empty\": [],\n  \"inline\": {\"n\": -3, \"b\": true, \"none\": [], \"lines\": [\n"
      "    \"s\",\n    7\n  ]}\n}\n");
}

// --format, the help texts and the error for a name it does not know come from one list, and
// each name reaches its own writer wherever its row stands.
TEST(Report, FormatsByName) {
  lint::LintResult result;
  lint::LintSource("a.st", "{MIN=5 MAX=1}", Context(), result);
  const struct {
    const char* name;
    const char* begins;  // what only this format's report begins with
  } formats[] = {
      {"text", "a.st:1:1: error: "},
      {"json", "{\"files\": 1, "},
      {"sarif", "{\n  \"$schema\""},
      {"github", "::error file=a.st,line=1,col=1,"},
      {"gitlab", "[\n  {\"description\": "},
      {"junit", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites "},
      {"checkstyle", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<checkstyle "},
  };
  for (const auto& f : formats) {
    const lint::ReportFormat* format = lint::FindFormat(f.name);
    ASSERT_NE(format, nullptr) << f.name;
    EXPECT_EQ(format->name, f.name);
    EXPECT_EQ(lint::WriteReport(*format, result, Cp1252ToUtf8).rfind(f.begins, 0), 0u) << f.name;
  }
  EXPECT_EQ(lint::FindFormat("xml"), nullptr);
  EXPECT_EQ(lint::FindFormat("JSON"), nullptr);
  EXPECT_EQ(lint::DefaultFormat().name, "text");
  EXPECT_EQ(lint::FormatNames(true),
            "text (default), json, sarif, github, gitlab, junit or checkstyle");
  EXPECT_EQ(lint::FormatNames(false), "text, json, sarif, github, gitlab, junit or checkstyle");
  EXPECT_EQ(lint::ColumnUnits(),
            "bytes from 1 in text, json and junit, UTF-16 code units in sarif, github and "
            "checkstyle, none in gitlab");
}

#ifdef PLCHOOK_DOCS
// The docs name every format of the table, and no other, wherever they list them.
TEST(Report, DocsListTheFormatsOfTheTable) {
  const auto read = [&](const char* name) {
    std::ifstream file(std::string(PLCHOOK_DOCS) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  const std::string lint = read("lint.md"), integrator = read("integrator.md");
  std::vector<std::string> names;
  std::string piped, joined;
  for (const lint::ReportFormat& format : lint::Formats()) {
    names.emplace_back(format.name);
    piped += (piped.empty() ? "" : "|") + names.back();
    joined += (joined.empty() ? "" : ", ") + names.back();
  }

  // The bullets of the formats' list, in the table's order.
  std::vector<std::string> bullets;
  const std::size_t list = lint.find("\nFormats (");
  ASSERT_NE(list, std::string::npos);
  for (std::size_t at = lint.find("\n- `", list);
       at != std::string::npos && at < lint.find("```", list); at = lint.find("\n- `", at + 1)) {
    bullets.push_back(lint.substr(at + 4, lint.find('`', at + 4) - at - 4));
  }
  EXPECT_EQ(bullets, names);
  const std::size_t listRules = lint.find("**Rules.** `--list-rules`");
  ASSERT_NE(listRules, std::string::npos);
  const std::string rulesParagraph =
      lint.substr(listRules, lint.find("\n\n", listRules) - listRules);
  for (const std::string& name : names) {
    EXPECT_NE(rulesParagraph.find("`" + name + "` "), std::string::npos) << name;
  }
  // Lines end anywhere in a paragraph.
  std::string flat = lint;
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  EXPECT_NE(flat.find("formats as `plchook-host lint` (" + joined + ";"), std::string::npos)
      << joined;
  EXPECT_NE(integrator.find("lint [--format " + piped + "]"), std::string::npos) << piped;
}
#endif

// The formats' descriptions fill lines up to the width, each line after the first indented to
// the column where the first began.
TEST(Report, FormatDescriptionsFillTheirLines) {
  const std::string indent(21, ' ');
  EXPECT_EQ(lint::FormatDescriptions(21, 92),
            "text (default): FILE:LINE:COL: error: MESSAGE [code N] and a summary;\n" + indent +
                "json: one object with a rule id per finding; sarif: SARIF 2.1.0 for\n" + indent +
                "code scanning; github: workflow commands (::error file=...::...);\n" + indent +
                "gitlab: a GitLab Code Quality report; junit: JUnit XML, a failing test\n" +
                indent + "case per finding; checkstyle: Checkstyle XML");
  const std::string oneLine = lint::FormatDescriptions(0, std::string::npos);
  EXPECT_EQ(oneLine.find('\n'), std::string::npos);
  const std::string narrow = lint::FormatDescriptions(4, 30);
  std::string rejoined;
  std::size_t lines = 0;
  for (std::size_t start = 0; start <= narrow.size(); ++lines) {
    const std::size_t end = std::min(narrow.find('\n', start), narrow.size());
    const std::string line = narrow.substr(start, end - start);
    EXPECT_LE((lines == 0 ? 4 : 0) + line.size(), 30u) << line;
    if (lines > 0) {
      EXPECT_EQ(line.compare(0, 4, "    "), 0) << line;
      EXPECT_NE(line[4], ' ') << line;
    }
    rejoined += (lines == 0 ? "" : " ") + line.substr(lines == 0 ? 0 : 4);
    start = end + 1;
  }
  EXPECT_GT(lines, 5u);
  EXPECT_EQ(rejoined, oneLine);
}

TEST(Report, ArtifactUris) {
  const struct {
    const char* file;
    const char* uri;
  } cases[] = {
      {"examples/parameters.st", "examples/parameters.st"},
      {"./a/./b.st", "a/b.st"},
      {".//x.st", "x.st"},
      {".///x.st", "x.st"},
      {"a//b\\\\c.st", "a/b/c.st"},
      {"../up/x.st", "../up/x.st"},
      {"/home//u/./x.st", "file:///home/u/x.st"},
      {"\\\\server\\share\\x.st", "file://server/share/x.st"},
      {"caf\xE9.st", "caf%E9.st"},
      {"dir\\sub\\x.st", "dir/sub/x.st"},
      {"Gr\xC3\xBCn 1%.st", "Gr%C3%BCn%201%25.st"},
      {"C:\\src\\a b.st", "file:///C:/src/a%20b.st"},
      {"/home/u/x.st", "file:///home/u/x.st"},
      {"a#b?c.st", "a%23b%3Fc.st"},
  };
  for (const auto& c : cases) EXPECT_EQ(lint::ArtifactUri(c.file), c.uri) << c.file;
}

// A reader of workflow commands as the runner parses them: `::NAME k=v,k=v::DATA`, unescaped.
struct WorkflowCommand {
  std::string name;
  std::map<std::string, std::string> properties;
  std::string data;
};

// Works in one pass from left to right and does not look at its own output again. So "%250A" gives
// the text "%0A" and not a line feed, which is what lets a percent sign in a name survive the
// round trip.
std::string Unescape(std::string text) {
  const std::pair<const char*, char> escapes[] = {
      {"%0D", '\r'}, {"%0A", '\n'}, {"%3A", ':'}, {"%2C", ','}, {"%25", '%'}};
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    for (const auto& [code, c] : escapes) {
      if (text.compare(i, 3, code) == 0) {
        out += c;
        // Two here and one in the loop's step pass over the three characters of the escape.
        i += 2;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i];
  }
  return out;
}

// Reads the commands back one per line, so a line end that was not escaped shows up as a line
// without its leading "::".
std::vector<WorkflowCommand> ParseCommands(const std::string& output) {
  std::vector<WorkflowCommand> commands;
  std::size_t start = 0;
  while (start < output.size()) {
    const std::size_t end = output.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "every line ends in LF";
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_EQ(line.rfind("::", 0), 0u) << line;
    // The first "::" after the opening one ends the properties. That holds because a colon within
    // a property value must be escaped; the data behind it may contain any number of them.
    const std::size_t dataAt = line.find("::", 2);
    EXPECT_NE(dataAt, std::string::npos) << line;
    const std::string head = line.substr(2, dataAt - 2);
    WorkflowCommand command;
    command.data = Unescape(line.substr(dataAt + 2));
    const std::size_t space = head.find(' ');
    command.name = head.substr(0, space);
    if (space != std::string::npos) {
      std::string rest = head.substr(space + 1);
      std::size_t at = 0;
      // The same clamping as for lines: the last pair has no comma behind it, so its end is the
      // size, and the next step leaves the loop.
      while (at <= rest.size()) {
        const std::size_t comma = std::min(rest.find(',', at), rest.size());
        const std::string pair = rest.substr(at, comma - at);
        const std::size_t eq = pair.find('=');
        EXPECT_NE(eq, std::string::npos) << pair;
        // The text is split at commas and the equals sign first and unescaped afterwards, so an
        // escaped comma in a value is not taken for a separator.
        command.properties[pair.substr(0, eq)] = Unescape(pair.substr(eq + 1));
        at = comma + 1;
      }
    }
    commands.push_back(command);
  }
  return commands;
}

TEST(Report, GithubCommandsRoundTrip) {
  lint::LintResult result = SampleResult();
  const std::string awkward = "d,1:2/100% \r\nx.st";
  result.Add(awkward, 7, 9, 8, 1, lint::RuleIndexOfRecord(1, "m"), "a%b\r\nc", "");
  const std::vector<WorkflowCommand> commands =
      ParseCommands(lint::WriteReport("github", result, Cp1252ToUtf8));
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].name, "error");
  EXPECT_EQ(
      commands[0].properties,
      (std::map<std::string, std::string>{
          {"file", "Gr\xC3\xBCn.st"}, {"line", "3"}, {"col", "4"}, {"title", "pragma-message"}}));
  EXPECT_EQ(commands[0].data, "Wert \xE2\x82\xAC \xC3\xA4 [code 6]");
  EXPECT_EQ(commands[1].properties.at("file"), "d,1:2/100% %0D%0Ax.st");
  EXPECT_EQ(commands[1].properties.at("col"), "8");
  EXPECT_EQ(commands[1].data, "a%b\r\nc [code 1]");
  EXPECT_EQ(commands[2].properties,
            (std::map<std::string, std::string>{{"file", "gone.st"}, {"title", "not-checked"}}));
  EXPECT_EQ(commands[2].data, "cannot read: not found");
}

// A report written part by part, as a run hands it the parts of a large file, is the report of
// the whole: each file one element, suite or run of lines however many parts it came in.
TEST(Report, PartsWriteTheReportOfTheWhole) {
  lint::LintChoices choices;
  choices.partFindings = 2;
  choices.fingerprints = true;
  lint::LintScratch scratch;
  std::vector<lint::LintResult> parts;
  const auto check = [&](const std::string& file, std::string_view source) {
    lint::LintSource(file, source, Context(), choices, parts, scratch);
  };
  check("many.st",
        "{MIN=5 MAX=1}\n{MIN=x}\n{MIN=5 MAX=1} (* plchook-lint: ignore external-range-empty *)\n"
        "{MAX=y}\n{MIN=5 MAX=1}\n'open\n");
  check("clean.st", "{MIN=0 MAX=1}\n");
  check("last.st", "{MIN=x}");
  ASSERT_GT(parts.size(), 4u);
  lint::LintResult whole;
  for (const lint::LintResult& part : parts) whole.Append(part);
  const lint::ToUtf8 toUtf8 = Cp1252ToUtf8;
  const lint::ToolInfo tool;
  for (const lint::ReportFormat& format : lint::Formats()) {
    std::string written;
    lint::ReportOut out([&](std::string_view piece) {
      written += piece;
      return true;
    });
    const auto writer = format.make(out, toUtf8, tool);
    lint::LintTotals totals;
    for (const lint::LintResult& part : parts) {
      totals.Count(part);
      writer->Add(part);
    }
    writer->Finish(totals);
    out.Flush();
    EXPECT_EQ(written, lint::WriteReport(format, whole, Cp1252ToUtf8)) << format.name;
  }
  const std::string checkstyle = lint::WriteReport("checkstyle", whole, Cp1252ToUtf8);
  EXPECT_EQ(checkstyle,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<checkstyle version=\"4.3\">\n"
            "  <file name=\"many.st\">\n"
            "    <error line=\"1\" column=\"1\" severity=\"error\" message=\"MinExtern &gt;= "
            "MaxExtern [code 5]\" source=\"external-range-empty\"/>\n"
            "    <error line=\"2\" column=\"1\" severity=\"error\" message=\"Wrong syntax for "
            "&apos;MinExtern&apos; [code 6]\" source=\"minextern-syntax\"/>\n"
            "    <error line=\"4\" column=\"1\" severity=\"error\" message=\"Wrong syntax for "
            "&apos;MaxExtern&apos; [code 6]\" source=\"maxextern-syntax\"/>\n"
            "    <error line=\"5\" column=\"1\" severity=\"error\" message=\"MinExtern &gt;= "
            "MaxExtern [code 5]\" source=\"external-range-empty\"/>\n"
            "    <error line=\"6\" column=\"1\" severity=\"error\" message=\"A string literal is "
            "not closed before the end of its line. [code 0]\" source=\"unclosed-string\"/>\n"
            "  </file>\n"
            "  <file name=\"clean.st\">\n"
            "  </file>\n"
            "  <file name=\"last.st\">\n"
            "    <error line=\"1\" column=\"1\" severity=\"error\" message=\"Wrong syntax for "
            "&apos;MinExtern&apos; [code 6]\" source=\"minextern-syntax\"/>\n"
            "  </file>\n"
            "</checkstyle>\n");
  const std::string junit = lint::WriteReport("junit", whole, Cp1252ToUtf8);
  EXPECT_NE(
      junit.find("<testsuites name=\"plchook-lint\" tests=\"7\" failures=\"6\" errors=\"0\">\n"
                 "  <testsuite name=\"many.st\" tests=\"5\" failures=\"5\" errors=\"0\">\n"),
      std::string::npos)
      << junit;
  EXPECT_NE(junit.find("  <testsuite name=\"clean.st\" tests=\"1\" failures=\"0\" errors=\"0\">\n"
                       "    <testcase name=\"lint\" classname=\"clean.st\"/>\n  </testsuite>\n"),
            std::string::npos)
      << junit;
}

// A Code Quality issue's fingerprint is unique within the report and the same in another run of
// the sources, when lines come before its pragma and line ends change; its path is the
// repository's.
TEST(Report, GitlabFingerprintsStand) {
  const auto prints = [](std::string_view source) {
    lint::LintChoices choices;
    choices.fingerprints = true;
    lint::LintScratch scratch;
    lint::LintResult result;
    lint::LintSource(".\\src//a.st", source, Context(), choices, result, scratch);
    result.errors.push_back({"gone.st", "cannot read gone.st"});
    const std::string report = lint::WriteReport("gitlab", result, Cp1252ToUtf8);
    EXPECT_EQ(report.find("\"path\": \".\\"), std::string::npos) << report;
    EXPECT_NE(report.find("\"path\": \"src/a.st\", \"lines\": {\"begin\": "), std::string::npos)
        << report;
    std::vector<std::string> found;
    for (std::size_t at = report.find("\"fingerprint\": \""); at != std::string::npos;
         at = report.find("\"fingerprint\": \"", at + 1)) {
      found.push_back(report.substr(at + 16, 32));
    }
    return found;
  };
  const std::vector<std::string> first =
      prints("{MIN=5 MAX=1}\n{MIN=5 MAX=1}\n'open\n'open\n{MIN=x MAX=y}\n");
  ASSERT_EQ(first.size(), 7u);
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), first.size());
  EXPECT_EQ(prints("(* new *)\r\n\r\n{MIN=5 MAX=1}\r\n{MIN=5 MAX=1}\r\n'open\r\n'open\r\n"
                   "{MIN=x MAX=y}\r\n"),
            first);
}

// What XML has no character for never reaches a report; what it escapes is escaped.
TEST(Report, XmlEscapes) {
  const struct {
    std::string_view utf8;
    const char* xml;
  } cases[] = {
      {"<a href=\"x\">&'</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;"},
      {"tab\tlf\ncr\r", "tab&#9;lf&#10;cr&#13;"},
      {"\x01\x1F", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // no XML 1.0 character
      {"\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // U+FFFE, U+FFFF
      {"\xE4\xC3", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // malformed UTF-8
      {"Gr\xC3\xBCn \xF0\x9F\x98\x80 \x7F", "Gr\xC3\xBCn \xF0\x9F\x98\x80 \x7F"},
  };
  for (const auto& c : cases) EXPECT_EQ(lint::XmlEscaped(c.utf8), c.xml) << c.xml;
  // The XML reports write rule ids as they are.
  for (const lint::Rule& rule : lint::Rules()) EXPECT_EQ(lint::XmlEscaped(rule.id), rule.id);
  EXPECT_EQ(lint::RepositoryPath(".\\src//./a.st"), "src/a.st");
  EXPECT_EQ(lint::RepositoryPath("/abs//a.st"), "/abs/a.st");
  EXPECT_EQ(lint::RepositoryPath("caf\xE9.st"), "caf%E9.st");
}

// One spelling per name, in every format: bytes that are not UTF-8 and control characters as %XX.
TEST(Report, FileNamesAreUnambiguousAndOnOneLine) {
  const struct {
    const char* what;
    std::string_view file;
    const char* shown;
  } names[] = {
      {"UTF-8 as it is", "Gr\xC3\xBCn \xE2\x82\xAC.st", "Gr\xC3\xBCn \xE2\x82\xAC.st"},
      {"a byte that is not UTF-8", "caf\xE9.st", "caf%E9.st"},
      {"U+FFFD itself", "caf\xEF\xBF\xBD.st", "caf\xEF\xBF\xBD.st"},
      {"a cut-off sequence", "a\xC3", "a%C3"},
      {"a lone surrogate from UTF-16", "\xED\xB3\xA9.st", "%ED%B3%A9.st"},
      {"line ends and tabs", "a\nb\r\tc.st", "a%0Ab%0D%09c.st"},
      {"a % that reads as an escape", "%E9 100% 50%of.st", "%25E9 100% 50%of.st"},
      {"a backslash", "dir\\x.st", "dir\\x.st"},
  };
  for (const auto& n : names) EXPECT_EQ(lint::DisplayName(n.file), n.shown) << n.what;

  lint::LintResult result;
  for (const char* file : {"caf\xE9.st", "caf\xEF\xBF\xBD.st"}) {
    result.Add(file, 1, 1, 1, 0, 0, "m", "");
    result.errors.push_back({file, "r"});
  }
  for (const std::string& report : {lint::WriteReport("text", result, Cp1252ToUtf8),
                                    lint::WriteReport("json", result, Cp1252ToUtf8)}) {
    EXPECT_NE(report.find("caf%E9.st"), std::string::npos) << report;
    EXPECT_NE(report.find("caf\xEF\xBF\xBD.st"), std::string::npos) << report;
    EXPECT_EQ(report.find("\xE9"), std::string::npos) << report;
  }
  std::vector<std::string> annotated;
  for (const WorkflowCommand& command :
       ParseCommands(lint::WriteReport("github", result, Cp1252ToUtf8))) {
    annotated.push_back(command.properties.at("file"));
  }
  EXPECT_EQ(annotated, (std::vector<std::string>{"caf%E9.st", "caf\xEF\xBF\xBD.st", "caf%E9.st",
                                                 "caf\xEF\xBF\xBD.st"}));
}

}  // namespace

namespace {

// What a comment suppresses, and what a suppression that is wrong or idle reports, in the text
// report (which leaves suppressed findings out and counts them).
TEST(Lint, SuppressionsInTheSource) {
  const struct {
    const char* what;
    const char* source;
    const char* ignored;  // a rule --ignore leaves out, or null
    const char* report;
  } cases[] = {
      {"on the pragma's line", "x : INT; {MIN=x} (* plchook-lint: ignore minextern-syntax *)",
       nullptr, "0 finding(s) in 1 pragma(s) of 1 file(s); 1 suppressed\n"},
      {"alone on the line above", "  // plchook-lint: ignore minextern-syntax\nx : INT; {MIN=x}",
       nullptr, "0 finding(s) in 1 pragma(s) of 1 file(s); 1 suppressed\n"},
      {"above, after code: its own line, where no pragma is",
       "y := 1; // plchook-lint: ignore minextern-syntax\n{MIN=x}", nullptr,
       "a.st:1:9: error: 'minextern-syntax' suppressed nothing here [code 0]\n"
       "a.st:2:1: error: Wrong syntax for 'MinExtern' [code 6]\n"
       "2 finding(s) in 1 pragma(s) of 1 file(s)\n"},
      {"two lines above", "(* plchook-lint: ignore minextern-syntax *)\n\n{MIN=x}", nullptr,
       "a.st:1:1: error: 'minextern-syntax' suppressed nothing here [code 0]\n"
       "a.st:3:1: error: Wrong syntax for 'MinExtern' [code 6]\n"
       "2 finding(s) in 1 pragma(s) of 1 file(s)\n"},
      {"two rules",
       "{MIN=5 MAX=1 value=9} // plchook-lint: ignore external-range-empty , "
       "init-value-outside-range",
       nullptr, "0 finding(s) in 1 pragma(s) of 1 file(s); 2 suppressed\n"},
      {"one of the pragma's two rules",
       "{MIN=5 MAX=1 value=9} // plchook-lint: ignore external-range-empty", nullptr,
       "a.st:1:1: error: Init value not between MinExtern and MaxExtern [code 6]\n"
       "1 finding(s) in 1 pragma(s) of 1 file(s); 1 suppressed\n"},
      {"the last line of a pragma over two", "{MIN=x\r\n} // plchook-lint: ignore minextern-syntax",
       nullptr, "0 finding(s) in 1 pragma(s) of 1 file(s); 1 suppressed\n"},
      {"an unknown rule beside a known one",
       "{MIN=x} /* plchook-lint: ignore minextern-syntax,no-such-rule */", nullptr,
       "a.st:1:9: error: 'no-such-rule' is no rule id [code 0]\n"
       "1 finding(s) in 1 pragma(s) of 1 file(s); 1 suppressed\n"},
      {"no rule named", "{MIN=x} // plchook-lint: ignore", nullptr,
       "a.st:1:1: error: Wrong syntax for 'MinExtern' [code 6]\n"
       "a.st:1:9: error: a suppression names no rule [code 0]\n"
       "2 finding(s) in 1 pragma(s) of 1 file(s)\n"},
      {"not an ignore", "{MIN=x} // plchook-lint: skip minextern-syntax", nullptr,
       "a.st:1:1: error: Wrong syntax for 'MinExtern' [code 6]\n"
       "a.st:1:9: error: a suppression is one line 'plchook-lint: ignore RULE[,RULE...]' "
       "[code 0]\n"
       "2 finding(s) in 1 pragma(s) of 1 file(s)\n"},
      {"a rule with no finding there", "{MIN=1 MAX=2} // plchook-lint: ignore value-syntax",
       nullptr,
       "a.st:1:15: error: 'value-syntax' suppressed nothing here [code 0]\n"
       "1 finding(s) in 1 pragma(s) of 1 file(s)\n"},
      {"a rule that is ignored anyway", "{MIN=x} // plchook-lint: ignore minextern-syntax",
       "minextern-syntax", "0 finding(s) in 1 pragma(s) of 1 file(s)\n"},
      {"inside a string: no comment", "s := '// plchook-lint: ignore minextern-syntax'; {MIN=x}",
       nullptr,
       "a.st:1:50: error: Wrong syntax for 'MinExtern' [code 6]\n"
       "1 finding(s) in 1 pragma(s) of 1 file(s)\n"},
      {"an unclosed string, from the line above",
       "// plchook-lint: ignore unclosed-string\ns := 'open", nullptr,
       "0 finding(s) in 0 pragma(s) of 1 file(s); 1 suppressed\n"},
      {"an unclosed string, from before it on its line",
       "(* plchook-lint: ignore unclosed-string *) s := 'open", nullptr,
       "0 finding(s) in 0 pragma(s) of 1 file(s); 1 suppressed\n"},
      {"an unclosed string, ignored", "s := 'open", "unclosed-string",
       "0 finding(s) in 0 pragma(s) of 1 file(s)\n"},
      {"a rule after which the rest was not checked",
       "// plchook-lint: ignore unclosed-comment\n(* open", nullptr,
       "a.st:1:1: error: 'unclosed-comment' cannot be suppressed: the rest of its file was not "
       "checked [code 0]\n"
       "a.st:2:1: error: A block comment is not closed before the end of the file. [code 0]\n"
       "2 finding(s) in 0 pragma(s) of 1 file(s)\n"},
      {"a suppression's own rule", "{MIN=x} // plchook-lint: ignore unused-suppression", nullptr,
       "a.st:1:1: error: Wrong syntax for 'MinExtern' [code 6]\n"
       "a.st:1:9: error: 'unused-suppression' cannot be suppressed: a suppression's own finding "
       "is fixed in the source [code 0]\n"
       "2 finding(s) in 1 pragma(s) of 1 file(s)\n"},
      {"in capitals", "{MIN=5 MAX=1} (* PLCHOOK-LINT: IGNORE External-Range-Empty *)", nullptr,
       "0 finding(s) in 1 pragma(s) of 1 file(s); 1 suppressed\n"},
      {"in capitals, not an ignore", "{MIN=x} (* PLCHOOK-LINT: SKIP MINEXTERN-SYNTAX *)", nullptr,
       "a.st:1:1: error: Wrong syntax for 'MinExtern' [code 6]\n"
       "a.st:1:9: error: a suppression is one line 'plchook-lint: ignore RULE[,RULE...]' "
       "[code 0]\n"
       "2 finding(s) in 1 pragma(s) of 1 file(s)\n"},
  };
  for (const auto& c : cases) {
    lint::LintChoices choices;
    if (c.ignored != nullptr) {
      choices.ignored.assign(lint::Rules().size(), false);
      choices.ignored[lint::RuleIndexOfId(c.ignored)] = true;
    }
    lint::LintResult result;
    lint::LintScratch scratch;
    lint::LintSource("a.st", c.source, Context(), choices, result, scratch);
    EXPECT_EQ(lint::WriteReport("text", result, Cp1252ToUtf8), c.report) << c.what;
  }
}

}  // namespace
