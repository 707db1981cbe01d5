// plchook-lint.toml: found from the current folder up, its keys the options', its paths relative
// to its folder, the command line over it, and every mistake one line naming the file and line.
#include "configuration.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "doc_tables.h"
#include "lint.h"
#include "lint_options.h"
#include "memory_files.h"

namespace {

namespace lint = plchook::lint;
using plchook::lint::memory::MemoryFiles;

struct Read {
  std::string wrong;  // of the configuration, else of the command line
  std::string used;
  lint::LintArguments args;
};

// The configuration and then the command line, as a program reads them, in the folder `current`.
Read ReadBoth(MemoryFiles& files, const std::string& current, const std::vector<std::string>& line,
              std::vector<lint::LintOption> options = lint::LintOptions()) {
  files.current = current;
  Read read;
  read.wrong = lint::ReadConfiguration(line, options, files, read.args, &read.used);
  if (read.wrong.empty()) read.wrong = lint::ParseLintArguments(line, options, read.args);
  return read;
}

bool Ignored(const lint::LintArguments& args, const char* rule) {
  return args.ignored.at(lint::RuleIndexOfId(rule));
}

MemoryFiles Repository(const std::string& configuration) {
  MemoryFiles files;
  files.folders = {"repo", "repo/src", "repo/src/motors", "elsewhere"};
  files.sources = {{"repo/plchook-lint.toml", configuration}, {"repo/src/a.st", "{MIN=x}\n"}};
  return files;
}

constexpr const char kEveryKey[] =
    "# the lint's settings, for CI, the hook and the editor alike\n"
    "extensions = [\"st\", \"exp\"]\n"
    "encoding = \"utf-8\"\n"
    "nested-comments = true\n"
    "select = [\"minextern-syntax\", \"value-syntax\"]\n"
    "ignore = \"value-syntax\"\n"
    "baseline = \"ci/lint-baseline.json\"\n";

TEST(Configuration, EveryKeyFromTheNearestFolder) {
  const struct {
    const char* what;
    const char* current;
    const char* used;
    const char* baseline;  // as the run names it
  } cases[] = {
      {"in the current folder", "repo", "plchook-lint.toml", "ci/lint-baseline.json"},
      {"two folders up", "repo/src/motors", "../../plchook-lint.toml",
       "../../ci/lint-baseline.json"},
  };
  for (const auto& c : cases) {
    MemoryFiles files = Repository(kEveryKey);
    const Read read = ReadBoth(files, c.current, {"a.st"});
    EXPECT_EQ(read.wrong, "") << c.what;
    EXPECT_EQ(read.used, c.used) << c.what;
    EXPECT_EQ(read.args.extensions, (std::vector<std::string>{"st", "exp"})) << c.what;
    EXPECT_EQ(read.args.encoding, lint::EncodingChoice::Utf8) << c.what;
    EXPECT_TRUE(read.args.nestedComments) << c.what;
    EXPECT_FALSE(Ignored(read.args, "minextern-syntax")) << c.what;
    EXPECT_TRUE(Ignored(read.args, "value-syntax")) << c.what;
    EXPECT_TRUE(Ignored(read.args, "external-range-empty")) << c.what << ": not selected";
    EXPECT_EQ(read.args.baseline, c.baseline) << c.what;
  }
}

TEST(Configuration, WhichFileAndTheCommandLineOverIt) {
  const struct {
    const char* what;
    const char* current;
    std::vector<std::string> line;
    const char* used;
    bool nested;
    const char* baseline;
  } cases[] = {
      {"none above", "elsewhere", {"x.st"}, "", false, ""},
      {"none above the repository's root", "repo/src/inner", {"x.st"}, "", false, ""},
      {"--no-config", "repo", {"--no-config", "x.st"}, "", false, ""},
      {"--config, relative to its own folder",
       "elsewhere",
       {"--config", "../repo/plchook-lint.toml", "x.st"},
       "../repo/plchook-lint.toml",
       true,
       "../repo/b.json"},
      {"an option given",
       "repo",
       {"--baseline", "mine.json", "x.st"},
       "plchook-lint.toml",
       true,
       "mine.json"},
      {"the contrary flag given",
       "repo",
       {"--no-nested-comments", "x.st"},
       "plchook-lint.toml",
       false,
       "b.json"},
      {"a baseline written without one to read: it records, the configured one not read",
       "repo",
       {"--write-baseline", "b.json", "x.st"},
       "plchook-lint.toml",
       true,
       ""},
      {"a baseline written against one",
       "repo",
       {"--baseline", "b.json", "--write-baseline", "b.json", "x.st"},
       "plchook-lint.toml",
       true,
       "b.json"},
  };
  for (const auto& c : cases) {
    MemoryFiles files = Repository("nested-comments = true\nbaseline = \"b.json\"\n");
    files.folders.insert({"repo/src/inner", "repo/src/inner/.git"});
    const Read read = ReadBoth(files, c.current, c.line);
    EXPECT_EQ(read.wrong, "") << c.what;
    EXPECT_EQ(read.used, c.used) << c.what;
    EXPECT_EQ(read.args.nestedComments, c.nested) << c.what;
    EXPECT_EQ(read.args.baseline, c.baseline) << c.what;
  }
}

TEST(Configuration, MistakesNameTheFileAndLine) {
  const struct {
    const char* what;
    const char* text;
    const char* wrong;
  } cases[] = {
      {"an unknown key", "select = \"value-syntax\"\n\nextension = \"st\"\n",
       "plchook-lint.toml:3: 'extension' is no key of plchook-lint.toml (baseline, encoding, "
       "exclude, extensions, follow-links, ignore, nested-comments, select)"},
      {"a value of another kind", "nested-comments = \"yes\"\n",
       "plchook-lint.toml:1: nested-comments is true or false"},
      {"an empty array", "select = []\n", "plchook-lint.toml:1: select is an array of strings"},
      {"an array of numbers", "extensions = [1, 2]\n",
       "plchook-lint.toml:1: extensions is an array of strings"},
      {"a value the option refuses", "\nencoding = \"latin-1\"\n",
       "plchook-lint.toml:2: --encoding is auto, ansi or utf-8, not 'latin-1'"},
      {"a rule that is none", "ignore = [\"value-syntax\", \"no-such\"]\n",
       "plchook-lint.toml:1: --ignore: 'no-such' is no rule id (--list-rules lists them)"},
      {"a key that would end the line", "\"a\\nb\" = 1\n",
       "plchook-lint.toml:1: 'a%0Ab' is no key of plchook-lint.toml (baseline, encoding, "
       "exclude, extensions, follow-links, ignore, nested-comments, select)"},
      {"a table", "[lint]\nselect = \"value-syntax\"\n",
       "plchook-lint.toml:1: 'lint' is no key of plchook-lint.toml (baseline, encoding, "
       "exclude, extensions, follow-links, ignore, nested-comments, select)"},
  };
  for (const auto& c : cases) {
    MemoryFiles files = Repository(c.text);
    const Read read = ReadBoth(files, "repo", {"x.st"});
    EXPECT_EQ(read.wrong, c.wrong) << c.what;
  }
  // toml++'s own words, after the place it gives; also for what its 3.3 release left undefined.
  for (const char* text :
       {"encoding = \"auto\"\nselect = [\"value-syntax\" \"x\"]\n", "encoding = \"auto\"\n[&",
        "encoding = \"auto\"\n\xC2\xA1 = 1", "encoding = \"auto\"\n\xE3\x81\x82"}) {
    MemoryFiles files = Repository(text);
    const std::string notToml = ReadBoth(files, "repo", {"x.st"}).wrong;
    EXPECT_EQ(notToml.rfind("plchook-lint.toml:2: not TOML: ", 0), 0u) << notToml;
    EXPECT_EQ(notToml.find('\n'), std::string::npos) << notToml;
  }
  MemoryFiles files = Repository(
      "# Einstellungen, \xE8\xA8\xAD\xE5\xAE\x9A\nbaseline = \"Pr\xC3\xBC"
      "fung.json\"\n");
  EXPECT_EQ(ReadBoth(files, "repo", {"x.st"}).args.baseline,
            "Pr\xC3\xBC"
            "fung.json");
  EXPECT_EQ(ReadBoth(files, "repo", {"--config", "none.toml", "x.st"}).wrong,
            "cannot read the configuration none.toml: no such file");
  EXPECT_EQ(ReadBoth(files, "repo", {"--config", "none.toml", "--no-config", "x.st"}).wrong,
            "--config and --no-config say the opposite");
}

// One file for every program: a key of an option only another program has is passed over.
TEST(Configuration, KeysOfAnotherProgram) {
  MemoryFiles files = Repository("codepage = 932\n");
  std::vector<lint::LintOption> withCodePage = lint::LintOptions();
  withCodePage.push_back(lint::CodePageOption());
  const Read native = ReadBoth(files, "repo", {"x.st"}, withCodePage);
  EXPECT_EQ(native.wrong, "");
  EXPECT_EQ(native.args.codePageNumber, 932u);
  const Read host = ReadBoth(files, "repo", {"x.st"});
  EXPECT_EQ(host.wrong, "");
  EXPECT_EQ(host.args.codePageNumber, 1252u);
  files.sources["repo/plchook-lint.toml"] = "codepage = 850\n";
  EXPECT_EQ(ReadBoth(files, "repo", {"x.st"}, withCodePage).wrong,
            "plchook-lint.toml:1: --codepage is 1252 or 932, not '850'");
}

#ifdef PLCHOOK_DOCS
// docs/lint.md's table of keys has a row for each configured option, and for no other: an option
// made a key shows up there, or this fails.
TEST(Configuration, DocsListTheKeysOfTheOptions) {
  const std::string lint = lint::docs::ReadDoc(PLCHOOK_DOCS, "lint.md");
  ASSERT_FALSE(lint.empty());
  bool found = false;
  const std::set<std::string> documented =
      lint::docs::FirstColumnNames(lint, "| Key | Value | Option |", found);
  ASSERT_TRUE(found);
  std::set<std::string> configured;
  std::vector<lint::LintOption> options = lint::LintOptions();
  options.push_back(lint::CodePageOption());
  options.push_back(lint::JobsOption());
  for (const lint::LintOption& option : options) {
    if (option.configured != lint::Configured::No) configured.emplace(option.name.substr(2));
  }
  EXPECT_EQ(documented, configured);
}
#endif

}  // namespace
