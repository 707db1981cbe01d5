// The walk through folders: links, files that are no regular files, names in messages.
#include "lint_run.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "baseline.h"
#include "memory_files.h"
#include "pragma/checker.h"
#include "pragma/rules.h"

namespace {

namespace lint = plchook::lint;
using plchook::lint::memory::MemoryFiles;

// Runs whole lints over a tree held in memory and judges them by the paths opened, the complaints
// made, and the result or totals with the exit status they lead to. LintPaths either gathers its
// findings in one LintResult or hands them in parts to a ReportWriter and returns the totals; the
// small writers here keep or drop those parts. The baseline tests run twice over the same files,
// since the first run writes what the second reads. Complaints collect in this one list, which the
// tests share, so it has to be emptied before a run whose complaints are compared.
std::vector<std::string> complaints;
void Collect(const std::string& text) { complaints.push_back(text); }

// Lints with default arguments and returns all findings in one result. It empties the complaints
// but not files.read, which belongs to the caller: a test that lints the same files twice and
// compares what was read must clear that list itself.
lint::LintResult LintTree(MemoryFiles& files, const std::vector<std::string>& paths,
                          const std::string& output = "") {
  complaints.clear();
  lint::LintArguments args;
  args.paths = paths;
  args.output = output;
  const lint::LintContext context{
      plchook::pragma::CheckPragma, [](std::string_view s) { return std::string(s); }, {}};
  lint::LintResult result;
  lint::LintPaths(args, context, files, result, Collect);
  return result;
}

// The run's totals alone.
class NoReport final : public lint::ReportWriter {
 public:
  // Findings are dropped as they come. The totals do not depend on this writer, as LintPaths
  // returns them itself.
  void Add(const lint::LintResult&) override {}
  void Finish(const lint::LintTotals&) override {}
};

// Links to folders inside the folder given are walked, each real folder once, so that a loop of
// links ends; one that leads outside is followed only with --follow-links, and else named in the
// totals (a link to /proc in a tree would lint the whole machine).
TEST(LintPaths, FollowsLinkedFoldersInsideOnce) {
  const struct {
    const char* what;
    bool followLinks;
    std::vector<std::string> read;
    std::vector<std::string> notFollowed;
  } cases[] = {
      {"links inside only", false, {"r/a.st", "r/sub/b.st"}, {"r/there", "r/there2"}},
      {"--follow-links", true, {"r/a.st", "r/sub/b.st", "r/there/c.st"}, {}},
  };
  for (const auto& c : cases) {
    MemoryFiles files;
    // "elsewhere" lies beside r and not in it, which is what makes the links to it lead outside.
    files.folders = {"r", "r/sub", "elsewhere"};
    files.sources = {{"r/a.st", "{a}"}, {"r/sub/b.st", "{b}"}, {"elsewhere/c.st", "{MIN=x}"}};
    files.links = {
        {"r/loop", "r"}, {"r/sub/up", "r"}, {"r/there", "elsewhere"}, {"r/there2", "elsewhere"}};
    lint::LintArguments args;
    args.paths = {"r"};
    args.followLinks = c.followLinks;
    args.ignored.assign(lint::Rules().size(), false);
    const lint::LintContext context{
        plchook::pragma::CheckPragma, [](std::string_view s) { return std::string(s); }, {}};
    complaints.clear();
    NoReport report;
    const lint::LintTotals totals = lint::LintPaths(args, context, files, report, Collect);
    // r/loop and r/sub/up lead back to r, which is being walked already, so they add nothing.
    // r/there and r/there2 lead to the same outside folder: with followLinks its file is read
    // once, under the first of the two names.
    EXPECT_EQ(files.read, c.read) << c.what;
    EXPECT_EQ(totals.notFollowed, c.notFollowed) << c.what;
    // A link that is not followed is told in the totals and is no error, so it does not make the
    // run fail.
    EXPECT_TRUE(totals.errors.empty()) << c.what;
  }
}

// A pipe met in a walk would block the reader: named as not checked, never opened.
TEST(LintPaths, NamesWhatIsNoRegularFile) {
  MemoryFiles files;
  files.folders = {"r"};
  files.sources = {{"r/a.st", "{a}"}};
  // Only the first has the extension of a source. The second is no source by its name and is left
  // out without a word, hence one error below and not two.
  files.pipes = {"r/fifo.st", "r/fifo"};
  const lint::LintResult result = LintTree(files, {"r"});
  EXPECT_EQ(files.read, (std::vector<std::string>{"r/a.st"}));
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].file, "r/fifo.st");
  EXPECT_EQ(complaints, (std::vector<std::string>{"cannot read r/fifo.st: not a regular file (a "
                                                  "pipe, socket or device), so not opened"}));
  // A file that could not be checked gives 2, even though the one that was read has no finding.
  EXPECT_EQ(lint::ExitStatus(result), 2);
}

// The containers are default sources: an .xml of another kind is passed over in a walk and
// counted, and is an error when named; --extensions still chooses.
TEST(LintPaths, ContainersAmongTheSources) {
  MemoryFiles files;
  files.folders = {"r"};
  files.sources = {
      {"r/a.st", "{a}"},
      {"r/b.TCPOU", "<TcPlcObject><POU><Declaration>{MIN=x}</Declaration></POU></TcPlcObject>"},
      {"r/c.xml", "<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\"><ST>{a}</ST></project>"},
      {"r/style.xml", "<config>{MIN=x}</config>"},
      {"r/notes.txt", "{MIN=x}"}};
  lint::LintResult result = LintTree(files, {"r"});
  // style.xml is opened too, as only its content tells that it is no PLCopen file. So four files
  // are read while three count as checked and one as passed over; notes.txt is not opened at all.
  EXPECT_EQ(files.read,
            (std::vector<std::string>{"r/a.st", "r/b.TCPOU", "r/c.xml", "r/style.xml"}));
  EXPECT_EQ(result.files, 3u);
  EXPECT_EQ(result.passedOver, 1u);
  ASSERT_EQ(result.findings.size(), 1u);
  EXPECT_EQ(result.File(result.findings[0]), "r/b.TCPOU");
  EXPECT_EQ(lint::ExitStatus(result), 1);

  // The same file that the walk passed over is now named by the user, and leaving it unchecked
  // must not go unnoticed.
  result = LintTree(files, {"r/style.xml"});
  EXPECT_EQ(complaints,
            (std::vector<std::string>{"cannot check r/style.xml: it is no PLCopen XML file"}));
  EXPECT_EQ(lint::ExitStatus(result), 2);

  // This run does not go through LintTree, and two runs have left their paths in the list.
  files.read.clear();
  complaints.clear();
  lint::LintArguments args;
  // The extensions come through the parser, so that the option's own reading of its value is
  // tested along with the walk. With "st" alone, the .TCPOU and .xml files are no sources any more
  // and are not opened.
  ASSERT_EQ(lint::ParseLintArguments({"--extensions", "st", "r"}, lint::LintOptions(), args), "");
  lint::LintResult chosen;
  lint::LintPaths(
      args, {plchook::pragma::CheckPragma, [](std::string_view s) { return std::string(s); }, {}},
      files, chosen, Collect);
  EXPECT_EQ(files.read, std::vector<std::string>{"r/a.st"});
}

// A report written as it goes would overwrite a source named as its output before that source is
// read: nothing is read then, and the run is refused. An output that is no source is written.
TEST(LintPaths, RefusesAnOutputThatIsASource) {
  const struct {
    const char* what;
    const char* output;
    bool refused;
  } cases[] = {
      {"the source itself", "r/b.st", true},
      {"the source through a linked folder", "r/there/c.st", true},
      {"a file that is no source", "report.txt", false},
      {"a file that does not exist yet", "new.sarif", false},
  };
  for (const auto& c : cases) {
    MemoryFiles files;
    files.folders = {"r", "r/elsewhere"};
    // report.txt exists but does not have the extension of a source, so writing over it is
    // allowed.
    files.sources = {{"r/a.st", "{a}"},
                     {"r/b.st", "{b}"},
                     {"r/elsewhere/c.st", "{c}"},
                     {"report.txt", "old report"}};
    // Makes r/there/c.st another name of r/elsewhere/c.st. The output must therefore be compared
    // with the sources by the file it leads to, not by its spelling.
    files.links = {{"r/there", "r/elsewhere"}};
    const lint::LintResult result = LintTree(files, {"r"}, c.output);
    if (c.refused) {
      // Not even r/a.st, which comes before the source in question, was read: the outputs are
      // compared with the whole list of sources before the first one is opened.
      EXPECT_TRUE(files.read.empty()) << c.what;
      ASSERT_EQ(complaints.size(), 1u) << c.what;
      EXPECT_NE(complaints[0].find("would overwrite the source"), std::string::npos) << c.what;
      EXPECT_EQ(lint::ExitStatus(result), 2) << c.what;
    } else {
      // c.st is read once, though the walk can reach it both directly and through the link.
      EXPECT_EQ(files.read.size(), 3u) << c.what;
      EXPECT_TRUE(complaints.empty()) << c.what;
    }
  }
}

// Each error on one line, with the name as the reports write it.
TEST(LintPaths, ErrorsNameFilesOnOneLine) {
  MemoryFiles files;
  files.sources = {{"nul\n.st", std::string("{a}\r\0", 5)}};
  // The first path is not among the sources and the second is. The result is not needed, as the
  // complaints carry the names. \xE9 is not valid UTF-8 by itself and is written as an escape,
  // like the line end.
  LintTree(files, {"gone\n\xE9.st", "nul\n.st"});
  EXPECT_EQ(complaints,
            (std::vector<std::string>{"cannot read gone%0A%E9.st: no such file",
                                      "cannot check nul%0A.st: a NUL byte on line 2 (UTF-16 "
                                      "without a BOM, or binary?); sources are text"}));
}

// Keeps every part; the run's totals are what LintPaths returns.
class Keep final : public lint::ReportWriter {
 public:
  // Parts are joined as they arrive, because the baseline tests look at single findings while the
  // totals only count them.
  void Add(const lint::LintResult& part) override { result.Append(part); }
  void Finish(const lint::LintTotals&) override {}
  lint::LintResult result;
};

// What the baseline tests compare: the totals for the counts and the fixed entries, and the
// findings that a user would still be shown.
struct BaselineRun {
  lint::LintTotals totals;
  std::vector<std::string> reported;  // LINE:RULE
};

// Lints with a baseline to read, one to write, both or neither; an empty name means none.
// Complaints are emptied first, while files are kept, so a baseline written by one run can be read
// by the next.
BaselineRun RunWithBaseline(MemoryFiles& files, const std::vector<std::string>& paths,
                            const std::string& baseline, const std::string& write = "") {
  complaints.clear();
  lint::LintArguments args;
  args.paths = paths;
  args.baseline = baseline;
  args.writeBaseline = write;
  const lint::LintContext context{
      plchook::pragma::CheckPragma, [](std::string_view s) { return std::string(s); }, {}};
  Keep keep;
  BaselineRun run{lint::LintPaths(args, context, files, keep, Collect), {}};
  for (const lint::Finding& f : keep.result.findings) {
    // Suppressed findings still reach the writer, marked as such, and are skipped here. Known ones
    // do not reach it: otherwise the unchanged source would report three.
    if (f.suppressed) continue;
    run.reported.push_back(std::to_string(f.line) + ":" + std::string(lint::Rules()[f.rule].id));
  }
  return run;
}

// A baseline written once keeps its findings known through edits that leave them be; what is new
// is reported, and what is gone is named as fixed.
TEST(LintPaths, BaselineThroughEdits) {
  const std::string source =
      "VAR\n"
      "  a : INT; {MIN=x}\n"
      "  b : INT; {MIN=5 MAX=1}\n"
      "  c : INT; {MIN=x}\n"
      "END_VAR\n";
  using Fixed = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* what;
    const char* path;  // where the source is now
    const char* root;  // the folder given
    std::string text;
    std::vector<std::string> reported;
    // Findings of this run that the baseline accounts for.
    std::size_t known;
    Fixed fixed;
  } cases[] = {
      {"unchanged", "proj/src/x.st", "proj/src", source, {}, 3, {}},
      {"lines inserted above", "proj/src/x.st", "proj/src", "(* new *)\n\n" + source, {}, 3, {}},
      {"findings reordered",
       "proj/src/x.st",
       "proj/src",
       "VAR\n  b : INT; {MIN=5 MAX=1}\n  c : INT; {MIN=x}\n  a : INT; {MIN=x}\nEND_VAR\n",
       {},
       3,
       {}},
      {"line ends changed to CR LF",
       "proj/src/x.st",
       "proj/src",
       "VAR\r\n  a : INT; {MIN=x}\r\n  b : INT; {MIN=5 MAX=1}\r\n  c : INT; {MIN=x}\r\n",
       {},
       3,
       {}},
      {"the folder named through a link", "proj/src/x.st", "other/src", source, {}, 3, {}},
      {"a finding fixed",
       "proj/src/x.st",
       "proj/src",
       "VAR\n  a : INT; {MIN=x}\n  b : INT; {MIN=5 MAX=9}\n  c : INT; {MIN=x}\nEND_VAR\n",
       {},
       2,
       {{"proj/src/x.st", "external-range-empty"}}},
      {"a new finding",
       "proj/src/x.st",
       "proj/src",
       source + "{value=x}\n",
       {"6:value-syntax"},
       3,
       {}},
      {"the same text a third time",
       "proj/src/x.st",
       "proj/src",
       source + "  d : INT; {MIN=x}\n",
       {"6:minextern-syntax"},
       3,
       {}},
      {"the file moved to another folder",
       "proj/src/old/x.st",
       "proj/src",
       source,
       {"2:minextern-syntax", "3:external-range-empty", "4:minextern-syntax"},
       0,
       {{"proj/src/x.st", "external-range-empty"},
        {"proj/src/x.st", "minextern-syntax"},
        {"proj/src/x.st", "minextern-syntax"}}},
  };
  for (const auto& c : cases) {
    MemoryFiles files;
    files.folders = {"proj", "proj/src"};
    files.sources = {{"proj/src/x.st", source}};
    // No baseline is read, one is written. What a run writes counts as known in that same run, so
    // nothing is reported and all three are known.
    const BaselineRun written = RunWithBaseline(files, {"proj/src"}, "", "base.json");
    EXPECT_TRUE(written.reported.empty()) << "what is written is known";
    EXPECT_EQ(written.totals.known, 3u);
    // A copy, since the next line replaces the map that holds it. at() throws if the run above
    // wrote no baseline.
    const std::string baseline = files.sources.at("base.json");
    files.sources = {{c.path, c.text}, {"base.json", baseline}};
    files.folders = {"proj", "proj/src", "proj/src/old"};
    // Through this link other/src/x.st is proj/src/x.st. The baseline has to find its entries by
    // the real place of the file, whatever folder name the user gives.
    files.links = {{"other", "proj"}};
    const BaselineRun run = RunWithBaseline(files, {c.root}, "base.json", "again.json");
    EXPECT_TRUE(complaints.empty()) << c.what;
    EXPECT_EQ(run.reported, c.reported) << c.what;
    EXPECT_EQ(run.totals.findings, c.reported.size()) << c.what;
    EXPECT_EQ(run.totals.known, c.known) << c.what;
    // One pair for each entry that was not met, so two equal findings that are gone appear twice.
    // The order counts: by file, then by rule.
    EXPECT_EQ(run.totals.fixed, c.fixed) << c.what;
    // Fixed entries alone leave the status at 0; only findings that are new raise it to 1.
    EXPECT_EQ(lint::ExitStatus(run.totals), c.reported.empty() ? 0 : 1) << c.what;
    // Written against the baseline: what it knew and the run met, never what is new.
    std::vector<lint::BaselineEntry> again;
    long version = 0;
    EXPECT_EQ(lint::ReadBaseline(files.sources.at("again.json"), again, version), "") << c.what;
    // Entries that are fixed are dropped from the new file, and findings that are new do not slip
    // into it, so its size is the number of known ones.
    EXPECT_EQ(again.size(), c.known) << c.what;
    if (c.fixed.empty()) {
      // When nothing is fixed, the file comes out the same byte for byte, also in the cases where
      // lines were inserted or findings changed places. So nothing written to it may depend on
      // line numbers or on the order of the findings in the source.
      EXPECT_EQ(files.sources.at("again.json"), baseline) << c.what;
    }
  }
}

// The lint's own findings stay: after an unclosed comment the rest was not checked, and a
// suppression that is wrong is fixed in the source. An unclosed string is baselined like the
// check's findings, by its text, wherever its line goes. Suppressed findings are not written.
TEST(LintPaths, BaselineLeavesTheLintsOwnFindings) {
  MemoryFiles files;
  const std::string source =
      "{MIN=x} // plchook-lint: ignore minextern-syntax\n"
      "{MIN=1 MAX=2} // plchook-lint: ignore value-syntax\n"
      "{value=x}\n's\n(* open";
  files.sources = {{"x.st", source}};
  const BaselineRun written = RunWithBaseline(files, {"x.st"}, "", "base.json");
  EXPECT_EQ(written.reported,
            (std::vector<std::string>{"2:unused-suppression", "5:unclosed-comment"}));
  EXPECT_EQ(written.totals.known, 2u);
  EXPECT_EQ(written.totals.suppressed, 1u);
  std::vector<lint::BaselineEntry> entries;
  long version = 0;
  EXPECT_EQ(lint::ReadBaseline(files.sources.at("base.json"), entries, version), "");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].file, "x.st");
  // Entries of one file are ordered by rule and not by line: the string stands below the value in
  // the source but comes first here.
  EXPECT_EQ(entries[0].rule, "unclosed-string");
  EXPECT_EQ(entries[1].rule, "value-syntax");
  files.sources["x.st"] = "\n" + source + "\n'another";
  const BaselineRun run = RunWithBaseline(files, {"x.st"}, "base.json");
  EXPECT_EQ(run.reported, (std::vector<std::string>{"3:unused-suppression", "6:unclosed-comment"}))
      << "the string at the end is within the comment";
  EXPECT_EQ(run.totals.known, 2u);
  EXPECT_EQ(lint::ExitStatus(run.totals), 1);
  // Now the other string stands in front, where it is checked. The baseline has an entry for the
  // same rule in the same file, but the text differs, so the entry does not cover it.
  files.sources["x.st"] = "'another\n" + source;
  EXPECT_EQ(
      RunWithBaseline(files, {"x.st"}, "base.json").reported,
      (std::vector<std::string>{"1:unclosed-string", "3:unused-suppression", "6:unclosed-comment"}))
      << "a string of another text is new";
}

// A baseline that cannot be read, or is none, stops the run before anything is linted.
TEST(LintPaths, BaselineThatIsNone) {
  const struct {
    const char* what;
    const char* text;  // null: no such file
    // Byte positions count from 1: the text that is cut short has 28 bytes, and the missing '{' is
    // expected at byte 29.
    const char* complaint;
  } cases[] = {
      {"missing", nullptr, "cannot read the baseline base.json: no such file"},
      {"empty", "", "base.json is no baseline: not a JSON object"},
      {"a report instead", "{\"files\": 1, \"pragmas\": 1, \"findings\": []}",
       "base.json is no baseline: no \"version\""},
      {"another version", "{\"version\": 3, \"findings\": []}",
       "base.json is no baseline: version 2 or 1 expected (this lint reads no other)"},
      {"a version that is no number", "{\"version\": -, \"findings\": []}",
       "base.json is no baseline: version 2 or 1 expected (this lint reads no other)"},
      {"a finding without its fingerprint",
       "{\"version\": 1, \"findings\": [{\"file\": \"x.st\", \"rule\": \"value-syntax\"}]}",
       "base.json is no baseline: a finding without its \"file\", \"rule\" or \"fingerprint\" "
       "at byte 69"},
      {"a fingerprint that is none",
       "{\"version\": 1, \"findings\": [{\"file\": \"x.st\", \"rule\": \"r\", \"fingerprint\": "
       "\"12\"}]}",
       "base.json is no baseline: a fingerprint is 16 hex digits, not '12' at byte 78"},
      {"cut short", "{\"version\": 1, \"findings\": [",
       "base.json is no baseline: '{' expected at byte 29"},
      {"more after it", "{\"version\": 1, \"findings\": []} x",
       "base.json is no baseline: more after the object"},
  };
  for (const auto& c : cases) {
    MemoryFiles files;
    files.sources = {{"x.st", "{MIN=x}"}};
    // A null text leaves the file out altogether, which is another case than an empty file and has
    // another complaint.
    if (c.text != nullptr) files.sources["base.json"] = c.text;
    const BaselineRun run = RunWithBaseline(files, {"x.st"}, "base.json");
    // The whole list is compared, so one bad baseline must lead to one complaint and no more.
    EXPECT_EQ(complaints, std::vector<std::string>{c.complaint}) << c.what;
    EXPECT_TRUE(run.totals.refused) << c.what;
    EXPECT_EQ(lint::ExitStatus(run.totals), 2) << c.what;
    // The attempt to open the baseline is listed even when there is no such file; x.st must not
    // follow it.
    EXPECT_EQ(files.read, std::vector<std::string>{"base.json"}) << c.what << ": no source read";
  }
}

// Every format says what it left out: the suppressed, the known and the fixed.
TEST(LintPaths, ReportsCountWhatIsLeftOut) {
  const struct {
    const char* format;
    std::vector<std::string> parts;  // in this order
  } cases[] = {
      {"text",
       {"x.st:3:1: error: Wrong syntax for 'value' [code 6]\n",
        "1 finding(s) in 3 pragma(s) of 1 file(s); 1 suppressed; 1 known (in the baseline)\n"
        "1 baselined finding(s) are fixed; write the baseline again to drop them:\n"
        "  x.st: maxextern-syntax\n"}},
      {"json",
       {"{\"files\": 1, \"pragmas\": 3, \"suppressed\": 1, \"known\": 1, \"fixed\": [{\"file\": "
        "\"x.st\", \"rule\": \"maxextern-syntax\"}], \"findings\": [\n  {\"file\": \"x.st\", "
        "\"line\": 3,"}},
      {"github",
       {"::error file=x.st,line=3,col=1,title=value-syntax::",
        "::notice title=summary::1 finding(s) in 3 pragma(s) of 1 file(s); 1 suppressed; 1 known "
        "(in the baseline)\n"
        "::notice title=fixed-in-baseline::maxextern-syntax in x.st: 1 baselined finding(s) are "
        "fixed; write the baseline again to drop them\n"}},
      {"sarif",
       {"\"level\": \"note\",\n              \"message\": {\n                \"text\": "
        "\"maxextern-syntax in x.st: 1 baselined",
        "\"suppressions\": [\n            {\n              \"kind\": \"inSource\"",
        "\"baselineState\": \"new\"", "\"knownFindings\": 1,\n        \"suppressedFindings\": 1"}},
  };
  for (const auto& c : cases) {
    MemoryFiles files;
    files.sources = {{"x.st", "{MIN=5 MAX=1}\n{MAX=x}\n"}};
    RunWithBaseline(files, {"x.st"}, "", "base.json");
    files.sources["x.st"] =
        "{MIN=5 MAX=1}\n{MIN=x} // plchook-lint: ignore minextern-syntax\n{value=x}\n";
    // Set up here and not by RunWithBaseline, which gathers the findings in a Keep and would not
    // write them in the format under test.
    lint::LintArguments args;
    args.paths = {"x.st"};
    args.baseline = "base.json";
    const lint::LintContext context{
        plchook::pragma::CheckPragma, [](std::string_view text) { return std::string(text); }, {}};
    std::string report;
    // Collects the report in a string. `report` is captured by reference and so has to outlive
    // `out`.
    lint::ReportOut out([&](std::string_view piece) {
      report += piece;
      return true;
    });
    const lint::ToolInfo tool{"lint", "", "", ""};  // the writer keeps it
    const auto writer = lint::FindFormat(c.format)->make(out, context.toUtf8, tool);
    // LintPaths runs first, as the argument, and adds its parts to the writer; Finish then
    // receives the totals. Both calls must go to the same writer, as the report is made of the
    // two.
    writer->Finish(lint::LintPaths(args, context, files, *writer, Collect));
    // Text may still be held back in `out`, so it is flushed before the report is searched.
    out.Flush();
    std::size_t at = 0;
    for (const std::string& part : c.parts) {
      // The search starts where the part before it ended, which is how the order is checked. After
      // a miss the position stays where it was, so the remaining parts are still looked for and
      // each failure is shown.
      const std::size_t found = report.find(part, at);
      EXPECT_NE(found, std::string::npos) << c.format << ": no\n" << part << "\nin\n" << report;
      at = found == std::string::npos ? at : found + part.size();
    }
    // Both sides are truth values: the message of the suppressed {MIN=x} must be there for sarif
    // and must be missing in the other formats.
    EXPECT_EQ(report.find("Wrong syntax for 'MinExtern'") != std::string::npos,
              std::string(c.format) == "sarif")
        << c.format << ": the suppressed finding is in SARIF only";
  }
}

}  // namespace
