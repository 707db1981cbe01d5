// The lint's options: one table that the command line, its help and a configuration's keys share.
#include "lint_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lint.h"
#include "message_line.h"
#include "pragma/rules.h"

namespace {

namespace lint = plchook::lint;

// Checks the option table through what is driven by it: parsing into LintArguments, looking a row
// up by name, and the text of help and synopsis; the shaping of one-line messages is checked at
// the end. Parsing returns an empty string when it succeeds and the complaint otherwise, so the
// tests compare whole strings. A parser knows just the rows handed to it, which is why the shared
// rows are joined here with those for the code page and the jobs before the full set is tested.
std::vector<lint::LintOption> AllOptions() {
  std::vector<lint::LintOption> all = lint::LintOptions();
  all.push_back(lint::CodePageOption());
  all.push_back(lint::JobsOption());
  return all;
}

// Takes a rule's id, so that the tests do not depend on the order of the rules. at() throws for an
// index out of range: a flag list that was never sized fails the test instead of being read past
// its end.
bool Ignored(const lint::LintArguments& args, const char* rule) {
  return args.ignored.at(lint::RuleIndexOfId(rule));
}

// What each option sets, and what is wrong with a bad one, in one line each.
TEST(LintOptions, ParseSetsAndRefuses) {
  const struct {
    const char* what;
    // The arguments as the parser takes them, without the program's name in front.
    std::vector<std::string> args;
    std::string wrong;  // "" when parsed
    // A plain function pointer, so the lambdas in the table capture nothing. It is null in the
    // rows that expect a refusal, where there is nothing parsed to look at.
    bool (*check)(const lint::LintArguments&);
  } cases[] = {
      {"options anywhere, both spellings",
       {"a.st", "--format=sarif", "--output", "r.sarif", "--nested-comments", "b"},
       "",
       [](const lint::LintArguments& a) {
         // Paths and options are mixed in the arguments; the paths still come out in the order
         // given.
         return a.format.name == "sarif" && a.output == "r.sarif" && a.nestedComments &&
                a.paths == std::vector<std::string>{"a.st", "b"};
       }},
      {"-- ends the options",
       {"--", "--format"},
       "",
       [](const lint::LintArguments& a) {
         // "--format" is a known option that needs a value, yet after "--" it is taken as a path.
         return a.paths == std::vector<std::string>{"--format"};
       }},
      {"the last of an option given twice",
       {"--jobs", "3", "--jobs=5", "-"},
       "",
       [](const lint::LintArguments& a) { return a.jobs == 5u; }},
      {"--report again and again, in order, besides --format",
       {"--report", "sarif=a.sarif", "--format", "github", "--report=junit=-", "--output=o", "f"},
       "",
       [](const lint::LintArguments& a) {
         // --report adds to a list, while --format and --output set the main report, which is not
         // counted among the two. --output=o is needed in this row: without it the main report and
         // junit=- would both go to standard output, which a later row shows refused.
         return a.format.name == "github" && a.reports.size() == 2 &&
                a.reports[0].format->name == "sarif" && a.reports[0].file == "a.sarif" &&
                a.reports[1].format->name == "junit" && a.reports[1].file == "-";
       }},
      {"extensions without dots, empty items dropped",
       {"--extensions", ".ST,,xml", "d"},
       "",
       [](const lint::LintArguments& a) {
         // ".ST" loses its dot but keeps its case, and the empty item between the two commas is
         // dropped. extensionList keeps the text as it was typed.
         return a.extensions == std::vector<std::string>{"ST", "xml"} &&
                a.extensionList == ".ST,,xml";
       }},
      {"select leaves on what stops the check",
       {"--select", "value-syntax", "f"},
       "",
       [](const lint::LintArguments& a) {
         // unclosed-comment stays on though it is not selected, because the rest of the file goes
         // unchecked after it. unclosed-string does not stop the check and is turned off like the
         // other rules not named.
         return !Ignored(a, "value-syntax") && Ignored(a, "basesubindex-not-one") &&
                !Ignored(a, "unclosed-comment") && Ignored(a, "unclosed-string");
       }},
      {"ignore within select",
       {"--select", "value-syntax,external-range-empty", "--ignore=value-syntax", "f"},
       "",
       [](const lint::LintArguments& a) {
         // --select leaves two rules on and --ignore then takes one of them away, so a rule named
         // by both ends up ignored.
         return Ignored(a, "value-syntax") && !Ignored(a, "external-range-empty");
       }},
      {"code page 932",
       {"--codepage", "932", "f"},
       "",
       [](const lint::LintArguments& a) { return a.codePageNumber == 932u; }},
      {"nesting said either way",
       {"--no-nested-comments", "--encoding=utf-8", "f"},
       "",
       [](const lint::LintArguments& a) {
         // nestingGiven is looked at besides the value: the negative spelling must set it too.
         return a.nestingGiven && !a.nestedComments && a.encoding == lint::EncodingChoice::Utf8;
       }},
      {"nesting said both ways",
       {"--no-nested-comments", "f", "--nested-comments"},
       "--nested-comments and --no-nested-comments say the opposite",
       nullptr},
      {"an unknown encoding",
       {"--encoding", "latin-1", "f"},
       "--encoding is auto, ansi or utf-8, not 'latin-1'",
       nullptr},
      {"--list-rules needs no path",
       {"--list-rules"},
       "",
       [](const lint::LintArguments& a) { return a.listRules && a.paths.empty(); }},
      {"no path", {"--format", "json"}, "no file, folder or - given", nullptr},
      // In CI an empty value is a variable that is not set.
      {"an empty value", {"--output=", "f"}, "--output is given an empty value", nullptr},
      {"an empty value apart",
       {"f", "--baseline", ""},
       "--baseline is given an empty value",
       nullptr},
      {"an empty path", {"f", ""}, "an empty path is given", nullptr},
      {"standard input twice",
       {"-", "f", "-"},
       "- is given twice: standard input is read once",
       nullptr},
      {"a value that would begin a line",
       {"--format", "x\n::error::y", "f"},
       "--format is " + lint::FormatNames(false) + ", not 'x%0A::error::y'",
       nullptr},
      {"a value missing", {"f", "--baseline"}, "--baseline needs a value", nullptr},
      {"a flag with a value",
       {"--nested-comments=yes", "f"},
       "unknown option '--nested-comments=yes'",
       nullptr},
      {"an unknown option", {"--colour", "f"}, "unknown option '--colour'", nullptr},
      {"an unknown format",
       {"--format", "xml", "f"},
       "--format is " + lint::FormatNames(false) + ", not 'xml'",
       nullptr},
      {"no extension", {"--extensions", ",.,", "f"}, "--extensions names no extension", nullptr},
      {"a report without its file",
       {"--report", "sarif=", "f"},
       "--report is FORMAT=FILE (- for standard output), not 'sarif='",
       nullptr},
      {"a report of no format",
       {"--report", "xml=r.xml", "f"},
       "--report: the format is " + lint::FormatNames(false) + ", not 'xml'",
       nullptr},
      {"two reports on standard output",
       {"--report", "json=-", "f"},
       "--report: two reports on standard output; give --output a file",
       nullptr},
      {"two reports in one file",
       {"--output", "r", "--report", "json=r", "f"},
       "--report: two reports to r; give each a file of its own",
       nullptr},
      {"an unknown rule",
       {"--ignore", "value-syntax,nope", "f"},
       "--ignore: 'nope' is no rule id (--list-rules lists them)",
       nullptr},
      {"what stops the check ignored",
       {"--ignore", "unclosed-comment", "f"},
       "--ignore: 'unclosed-comment' cannot be ignored: the rest of its file was not "
       "checked",
       nullptr},
      {"jobs out of range",
       {"--jobs", "1025", "f"},
       "--jobs is a number from 1 to 1024, not '1025'",
       nullptr},
      {"jobs negative", {"--jobs=-1", "f"}, "--jobs is a number from 1 to 1024, not '-1'", nullptr},
      {"another code page",
       {"--codepage", "437", "f"},
       "--codepage is 1252 or 932, not '437'",
       nullptr},
  };
  for (const auto& c : cases) {
    // A new object for each row: the parser leaves in place what it finds there and is not told to
    // change, so values of one row would reach the next.
    lint::LintArguments parsed;
    const std::string wrong = lint::ParseLintArguments(c.args, AllOptions(), parsed);
    EXPECT_EQ(wrong, c.wrong) << c.what;
    // The check runs on arguments that were parsed without complaint. The null test covers a row
    // that expects a refusal and is parsed after all: the comparison above has failed by then, and
    // the loop can go on.
    if (wrong.empty() && c.check != nullptr) EXPECT_TRUE(c.check(parsed)) << c.what;
  }
}

// An option a program does not offer is unknown to it: plchook-host's lint has no --jobs.
TEST(LintOptions, OnlyTheRowsGiven) {
  lint::LintArguments parsed;
  // The same option is accepted with AllOptions(), so the refusal comes from the missing row
  // alone.
  EXPECT_EQ(lint::ParseLintArguments({"--jobs", "2", "f"}, lint::LintOptions(), parsed),
            "unknown option '--jobs'");
}

// A configuration sets through the rows by name; the command line then replaces what it names.
TEST(LintOptions, CommandLineOverridesRowsSetBefore) {
  lint::LintArguments args;
  const std::vector<lint::LintOption> options = lint::LintOptions();
  // Sets a value as a configuration does: it finds the row and calls its setter, past the command
  // line parser. ASSERT_NE leaves only this lambda when the name is not found, which is enough to
  // keep the null pointer from being used.
  const auto set = [&](const char* name, const char* value) {
    const lint::LintOption* option = lint::FindLintOption(options, name);
    ASSERT_NE(option, nullptr) << name;
    EXPECT_EQ(option->set(value, args), "") << name;
  };
  set("--format", "json");
  set("--ignore", "value-syntax");
  set("--baseline", "old.json");
  // The rows are named with their dashes, so the bare name finds nothing.
  EXPECT_EQ(lint::FindLintOption(options, "format"), nullptr);
  // Parses into the same `args` that the rows were set on; a new object would lose the values that
  // the checks below expect to remain.
  ASSERT_EQ(lint::ParseLintArguments({"--ignore", "external-range-empty", "src"}, options, args),
            "");
  EXPECT_EQ(args.format.name, "json");
  EXPECT_EQ(args.baseline, "old.json");
  // --ignore on the command line replaces the earlier list and does not add to it: value-syntax is
  // on again. The format and the baseline, which the command line does not name, keep what was set
  // before.
  EXPECT_FALSE(Ignored(args, "value-syntax"));
  EXPECT_TRUE(Ignored(args, "external-range-empty"));
}

// The help names every row with its value, each help at column 21 and no line wider than 92; the
// synopsis too.
TEST(LintOptions, HelpAndSynopsisFromTheTable) {
  const std::vector<lint::LintOption> options = AllOptions();
  const std::string help = lint::LintOptionsHelp(options);
  const std::string synopsis = lint::LintSynopsis(options, 20, 92);
  // The width limit holds for both texts, so they are read as one here; the column is then checked
  // in the help alone.
  std::istringstream lines(help + synopsis);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 92u) << line;
  std::istringstream helpLines(help);
  for (std::string line; std::getline(helpLines, line);) {
    // An option's help, and each line that goes on with it, starts at column 21.
    if (line.size() <= 21) continue;
    // Columns count from 0. Lines of up to 21 characters were skipped above, so this index exists,
    // and a name standing alone on its line is not taken for one with help beside it.
    EXPECT_NE(line[21], ' ') << line;
    // rfind with position 0 asks whether the line begins with the prefix. A line that does not is
    // the continuation of a help text and must be blank up to column 21.
    if (line.rfind("  --", 0) != 0) EXPECT_EQ(line.find_first_not_of(' '), 21u) << line;
  }
  for (const lint::LintOption& option : options) {
    std::string named = "  " + std::string(option.name);
    if (!option.value.empty()) named += " " + std::string(option.value);
    // The character after the name keeps it from being found as the start of a longer one. With 19
    // characters, indent included, two blanks are left before column 21; from 20 on the help
    // begins on a line of its own.
    EXPECT_NE(help.find(named + (named.size() >= 20 ? "\n" : " ")), std::string::npos) << named;
    // substr(2) drops the indent of the help, as the synopsis puts the same text in brackets.
    EXPECT_NE(synopsis.find("[" + named.substr(2) + "]"), std::string::npos) << named;
  }
  // PATH... is seven characters long and ends the synopsis: nothing follows it, not even a line
  // end.
  EXPECT_EQ(synopsis.substr(synopsis.size() - 7), "PATH...");
}

// A message stays one line of bounded length, cut in the middle where no character or escape is
// split.
TEST(MessageLine, OneLineAndBounded) {
  const struct {
    const char* what;
    std::string text;
    // The limit in bytes, counted after the escaping.
    std::size_t longest;
    std::string line;
  } cases[] = {
      {"as it is", "cannot read a.st: no such file", 1000, "cannot read a.st: no such file"},
      {"control characters escaped", "a\nb\r\t\x7f\x1b", 1000, "a%0Ab%0D%09%7F%1B"},
      {"exactly as long as allowed", "abcdefghij", 10, "abcdefghij"},
      // The middle goes: what failed stays at the start, and why at the end.
      {"cut", "abcdefghijklm", 10, "abcde...lm"},
      {"not inside an escape", "abcd\nfghijklm", 10, "abcd...lm"},
      {"not inside a character",
       "abcd\xC3\xA9"
       "fghijklm",
       10, "abcd...lm"},
      {"not inside a character at the end", "abcdefghij\xC3\xA9", 10, "abcde...\xC3\xA9"},
  };
  // With a limit of 10 the three dots leave 7 bytes: 5 from the start and 2 from the end. In
  // "abcd%0Afghijklm" the fifth byte is the % of an escape, so the start shrinks to "abcd" and the
  // line to 9 bytes. The same happens when the cut falls inside the two bytes of \xC3\xA9; that
  // literal is split in the table because a hex escape would take in the f after it.
  for (const auto& c : cases) EXPECT_EQ(lint::MessageLine(c.text, c.longest), c.line) << c.what;
  // A value quoted in a message has a bound of its own, so a huge argument does not fill the line.
  EXPECT_EQ(lint::ShownValue(std::string(100000, 'v')).size(), 60u);
}

}  // namespace
