// A baseline meets the same entries however the lint is called: from any folder, of any of the
// files; a run says nothing of the files it did not read; a baseline of version 1 still works.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "baseline.h"
#include "lint_run.h"
#include "memory_files.h"
#include "pragma/checker.h"
#include "pragma/rules.h"

namespace {

namespace lint = plchook::lint;
using plchook::lint::memory::MemoryFiles;
using Fixed = std::vector<std::pair<std::string, std::string>>;

std::vector<std::string> complaints;
void Collect(const std::string& text) { complaints.push_back(text); }

class Keep final : public lint::ReportWriter {
 public:
  void Add(const lint::LintResult& part) override { result.Append(part); }
  void Finish(const lint::LintTotals&) override {}
  lint::LintResult result;
};

struct Outcome {
  lint::LintTotals totals;
  std::vector<std::string> reported;  // FILE:LINE:RULE
};

// The lint called as from a shell in the folder `current`.
Outcome Lint(MemoryFiles& files, const std::string& current, const std::vector<std::string>& line) {
  complaints.clear();
  files.current = current;
  lint::LintArguments args;
  EXPECT_EQ(lint::ParseLintArguments(line, lint::LintOptions(), args), "");
  const lint::LintContext context{
      plchook::pragma::CheckPragma, [](std::string_view s) { return std::string(s); }, {}};
  Keep keep;
  Outcome run{lint::LintPaths(args, context, files, keep, Collect), {}};
  for (const lint::Finding& f : keep.result.findings) {
    if (f.suppressed) continue;
    run.reported.push_back(keep.result.File(f) + ":" + std::to_string(f.line) + ":" +
                           std::string(lint::Rules()[f.rule].id));
  }
  return run;
}

std::vector<lint::BaselineEntry> Entries(MemoryFiles& files, const std::string& path) {
  std::vector<lint::BaselineEntry> entries;
  long version = 0;
  EXPECT_EQ(lint::ReadBaseline(files.sources.at(path), entries, version), "") << path;
  EXPECT_EQ(version, 2) << path;
  return entries;
}

std::vector<std::string> Names(const std::vector<lint::BaselineEntry>& entries) {
  std::vector<std::string> names;
  for (const lint::BaselineEntry& e : entries) names.push_back(e.file);
  return names;
}

// A repository: three sources with a finding each, the baseline at its top.
MemoryFiles Repository() {
  MemoryFiles files;
  files.folders = {"repo", "repo/src", "repo/src/sub", "repo/ci"};
  files.sources = {{"repo/src/a.st", "{MIN=x}\n"},
                   {"repo/src/b.st", "\n{MAX=x}\n"},
                   {"repo/src/sub/c.st", "\n\n{value=x}\n"}};
  return files;
}

TEST(BaselineRuns, TheSameEntriesFromEveryCall) {
  const struct {
    const char* what;
    const char* current;
    std::vector<std::string> line;
    std::size_t known;
  } cases[] = {
      {"the call that wrote it", "repo", {"--baseline", "lint-baseline.json", "src/"}, 3},
      {"the pre-commit hook's, of two files",
       "repo",
       {"--baseline", "lint-baseline.json", "src/a.st", "src/sub/c.st"},
       2},
      {"from a folder below",
       "repo/src",
       {"--baseline", "../lint-baseline.json", "a.st", "sub"},
       2},
      {"from above", "", {"--baseline", "repo/lint-baseline.json", "repo"}, 3},
      {"by absolute paths",
       "repo/ci",
       {"--baseline", "/repo/lint-baseline.json", "/repo/src/b.st"},
       1},
      {"through . and ..",
       "repo/ci",
       {"--baseline", "../lint-baseline.json", "./../src/./sub/"},
       1},
  };
  for (const auto& c : cases) {
    MemoryFiles files = Repository();
    Lint(files, "repo", {"--write-baseline", "lint-baseline.json", "src/"});
    EXPECT_EQ(Names(Entries(files, "repo/lint-baseline.json")),
              (std::vector<std::string>{"src/a.st", "src/b.st", "src/sub/c.st"}));
    const Outcome run = Lint(files, c.current, c.line);
    EXPECT_TRUE(complaints.empty()) << c.what;
    EXPECT_TRUE(run.reported.empty()) << c.what << ": " << run.reported.front();
    EXPECT_EQ(run.totals.known, c.known) << c.what;
    EXPECT_TRUE(run.totals.fixed.empty()) << c.what << ": nothing is fixed";
    EXPECT_EQ(lint::ExitStatus(run.totals), 0) << c.what;
  }
}

// Only a file the run read, or one gone from a folder it walked, can be fixed; the baseline
// written again keeps the entries of every other file.
TEST(BaselineRuns, OnlyFilesReadAreFixed) {
  const std::vector<std::string> shrink = {"--baseline", "lint-baseline.json", "--write-baseline",
                                           "lint-baseline.json"};
  const auto with = [](std::vector<std::string> line, std::vector<std::string> paths) {
    line.insert(line.end(), paths.begin(), paths.end());
    return line;
  };
  const struct {
    const char* what;
    std::vector<std::string> line;
    const char* removed;   // a source gone before the run, or none
    const char* repaired;  // a source whose finding is gone, or none
    Fixed fixed;
    std::vector<std::string> left;  // the entries of the baseline afterwards
  } cases[] = {
      {"a partial run, nothing changed",
       with(shrink, {"src/a.st"}),
       nullptr,
       nullptr,
       {},
       {"src/a.st", "src/b.st", "src/sub/c.st"}},
      {"a finding fixed in a file the run read",
       with(shrink, {"src/a.st", "src/b.st"}),
       nullptr,
       "repo/src/b.st",
       {{"src/b.st", "maxextern-syntax"}},
       {"src/a.st", "src/sub/c.st"}},
      {"a finding fixed in a file the run did not read",
       with(shrink, {"src/a.st"}),
       nullptr,
       "repo/src/b.st",
       {},
       {"src/a.st", "src/b.st", "src/sub/c.st"}},
      {"a file gone from a folder walked",
       with(shrink, {"src"}),
       "repo/src/sub/c.st",
       nullptr,
       {{"src/sub/c.st", "value-syntax"}},
       {"src/a.st", "src/b.st"}},
      {"a file gone, not from a folder walked",
       with(shrink, {"src/a.st"}),
       "repo/src/sub/c.st",
       nullptr,
       {},
       {"src/a.st", "src/b.st", "src/sub/c.st"}},
      {"written alone from a partial run: the files read anew, the others kept",
       {"--write-baseline", "lint-baseline.json", "src/b.st"},
       nullptr,
       "repo/src/b.st",
       {},
       {"src/a.st", "src/sub/c.st"}},
  };
  for (const auto& c : cases) {
    MemoryFiles files = Repository();
    Lint(files, "repo", {"--write-baseline", "lint-baseline.json", "src/"});
    if (c.removed != nullptr) files.sources.erase(c.removed);
    if (c.repaired != nullptr) files.sources[c.repaired] = "{MIN=1 MAX=2}\n";
    const Outcome run = Lint(files, "repo", c.line);
    EXPECT_TRUE(complaints.empty()) << c.what << ": " << complaints.front();
    EXPECT_TRUE(run.reported.empty()) << c.what;
    EXPECT_EQ(run.totals.fixed, c.fixed) << c.what;
    EXPECT_EQ(Names(Entries(files, "repo/lint-baseline.json")), c.left) << c.what;
  }
}

// Written elsewhere than the baseline read, the names are relative to the new file's folder.
TEST(BaselineRuns, WrittenToAnotherFolder) {
  MemoryFiles files = Repository();
  Lint(files, "repo", {"--write-baseline", "lint-baseline.json", "src/"});
  Lint(files, "repo/src",
       {"--baseline", "../lint-baseline.json", "--write-baseline", "../ci/copy.json", "sub"});
  EXPECT_TRUE(complaints.empty());
  EXPECT_EQ(Names(Entries(files, "repo/ci/copy.json")),
            (std::vector<std::string>{"../src/a.st", "../src/b.st", "../src/sub/c.st"}));
  const Outcome run = Lint(files, "", {"--baseline", "repo/ci/copy.json", "repo"});
  EXPECT_EQ(run.totals.known, 3u);
}

// A pragma over several lines keeps its findings known when it is re-indented, and the same
// text met again is still one more occurrence.
TEST(BaselineRuns, ReindentedPragmas) {
  MemoryFiles files;
  files.sources = {
      {"x.st", "VAR\n  a : INT; {MIN=5\n             MAX=1}\n  b : INT; {MIN=5 MAX=1}\n"}};
  Lint(files, "", {"--write-baseline", "b.json", "x.st"});
  files.sources["x.st"] =
      "VAR\n\ta : INT; {MIN=5\r\n\t\tMAX=1}\r\n\tb : INT; {MIN=5\r\n\t\tMAX=1}\r\n"
      "\tc : INT; {  MIN=5 MAX=1  }\r\n";
  const Outcome run = Lint(files, "", {"--baseline", "b.json", "x.st"});
  EXPECT_EQ(run.reported, std::vector<std::string>{"x.st:6:external-range-empty"});
  EXPECT_EQ(run.totals.known, 2u);
}

// The file --write-baseline replaces is a baseline, or nothing yet: anything else stays as it is.
TEST(BaselineRuns, WritesOverABaselineOnly) {
  const struct {
    const char* what;
    const char* before;  // null: no such file
    const char* complaint;
  } cases[] = {
      {"no file yet", nullptr, nullptr},
      {"an empty file", "", nullptr},
      {"a source", "VAR x : INT; END_VAR\n",
       "b.json is no baseline, so --write-baseline does not replace it: not a JSON object"},
  };
  for (const auto& c : cases) {
    MemoryFiles files;
    files.sources = {{"x.st", "{MIN=x}\n"}};
    if (c.before != nullptr) files.sources["b.json"] = c.before;
    const Outcome run = Lint(files, "", {"--write-baseline", "b.json", "x.st"});
    if (c.complaint == nullptr) {
      EXPECT_TRUE(complaints.empty()) << c.what;
      EXPECT_EQ(Names(Entries(files, "b.json")), std::vector<std::string>{"x.st"}) << c.what;
    } else {
      EXPECT_EQ(complaints, std::vector<std::string>{c.complaint}) << c.what;
      EXPECT_TRUE(run.totals.refused) << c.what;
      EXPECT_EQ(files.sources.at("b.json"), c.before) << c.what;
      EXPECT_EQ(files.read, std::vector<std::string>{"b.json"}) << c.what << ": no source read";
    }
  }
}

// What the previous release wrote: tests/lint/baselined, whose entries name files relative to the
// folder it was given, with the fingerprints of every byte of the pragma.
constexpr const char kVersion1Baseline[] =
    "{\n"
    "  \"version\": 1,\n"
    "  \"findings\": [\n"
    "    {\"file\": \"declarations.st\", \"rule\": \"external-range-empty\", \"fingerprint\": "
    "\"4f1bed3426f19788\"},\n"
    "    {\"file\": \"declarations.st\", \"rule\": \"maxextern-syntax\", \"fingerprint\": "
    "\"13521249d8851790\"}\n"
    "  ]\n"
    "}\n";
constexpr const char kDeclarations[] =
    "VAR\n"
    "  known : INT; {MIN=5 MAX=1}\n"
    "  quiet : INT; {MIN=x} (* plchook-lint: ignore minextern-syntax *)\n"
    "  new : INT; {value=x}\n"
    "END_VAR\n";

TEST(BaselineRuns, Version1AsItWasMeant) {
  MemoryFiles files;
  files.folders = {"proj", "proj/src", "proj/other"};
  files.sources = {{"proj/baseline.json", kVersion1Baseline},
                   {"proj/src/declarations.st", kDeclarations},
                   {"proj/other/more.st", "{MIN=x}\n"}};
  const Outcome run = Lint(files, "proj", {"--baseline", "baseline.json", "src"});
  EXPECT_TRUE(complaints.empty());
  EXPECT_EQ(run.reported, std::vector<std::string>{"src/declarations.st:4:value-syntax"});
  EXPECT_EQ(run.totals.known, 1u);
  EXPECT_EQ(run.totals.fixed, (Fixed{{"src/declarations.st", "maxextern-syntax"}}));

  // The pre-commit hook's call, of the file itself: its names end in the entries'.
  const Outcome hook = Lint(files, "proj", {"--baseline", "baseline.json", "src/declarations.st"});
  EXPECT_EQ(hook.reported, run.reported);
  EXPECT_EQ(hook.totals.fixed, run.totals.fixed);

  // Written again by a run of other files, the entries of files not read could only keep their
  // old fingerprints: it is refused, and the old file stays.
  Lint(files, "proj",
       {"--baseline", "baseline.json", "--write-baseline", "baseline.json", "other/more.st"});
  EXPECT_EQ(complaints,
            std::vector<std::string>{"cannot write the baseline baseline.json: 2 of its version-1 "
                                     "entries name files this run did not read; write it again "
                                     "from a run of the paths it was written with"});
  EXPECT_EQ(files.sources.at("proj/baseline.json"), kVersion1Baseline);

  // Written again by the run that wrote it: the new form, which any call then meets.
  Lint(files, "proj", {"--baseline", "baseline.json", "--write-baseline", "baseline.json", "src"});
  EXPECT_TRUE(complaints.empty());
  const std::vector<lint::BaselineEntry> entries = Entries(files, "proj/baseline.json");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].file, "src/declarations.st");
  EXPECT_EQ(entries[0].rule, "external-range-empty");
  const Outcome again =
      Lint(files, "proj/src", {"--baseline", "../baseline.json", "declarations.st"});
  EXPECT_EQ(again.reported, std::vector<std::string>{"declarations.st:4:value-syntax"});
  EXPECT_EQ(again.totals.known, 1u);
  EXPECT_TRUE(again.totals.fixed.empty());
}

}  // namespace
