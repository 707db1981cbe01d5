// --exclude: gitignore-style patterns over the paths a walk meets.
#include "exclude_patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lint_run.h"
#include "memory_files.h"
#include "pragma/checker.h"
#include "pragma/rules.h"

namespace {

namespace lint = plchook::lint;

TEST(GlobMatches, Syntax) {
  const struct {
    const char* glob;
    const char* text;
    bool matches;
  } cases[] = {
      {"*.st", "a.st", true},
      {"*.st", "a.il", false},
      {"*.st", "dir/a.st", false},  // a star never crosses a folder
      {"a?c", "abc", true},
      {"a?c", "a/c", false},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[!a-c]x", "dx", true},
      {"[^a-c]x", "ax", false},
      {"[]]", "]", true},
      {"[x", "[x", true},  // an unclosed set is a character
      {"\\*.st", "*.st", true},
      {"\\*.st", "a.st", false},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"**", "a/b/c.st", true},
      {"**/gen.st", "gen.st", true},
      {"**/gen.st", "a/b/gen.st", true},
      {"**/gen.st", "a/b/gen.stx", false},
      {"a/**/b.st", "a/b.st", true},
      {"a/**/b.st", "a/x/y/b.st", true},
      {"a/**/b.st", "ax/b.st", false},
      {"build/**", "build/x/y.st", true},
      {"build/**", "build", false},  // what is inside, not the folder itself
      {"", "", true},
      {"*", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lint::GlobMatches(c.glob, c.text), c.matches) << c.glob << " ~ " << c.text;
  }
}

TEST(ExcludePatterns, AsAGitignoreReadsThem) {
  const struct {
    const char* what;
    std::vector<std::string> patterns;
    const char* path;
    // Whether `path` is a folder; the path itself has no trailing slash to tell. The two "build"
    // rows differ in this alone and expect opposite answers.
    bool folder;
    bool excluded;
  } cases[] = {
      {"a name at any depth", {"gen.st"}, "a/b/gen.st", false, true},
      {"a slash in the middle anchors", {"a/gen.st"}, "x/a/gen.st", false, false},
      {"anchored at the folder given", {"a/gen.st"}, "a/gen.st", false, true},
      {"a leading slash anchors", {"/gen.st"}, "a/gen.st", false, false},
      {"a leading slash at the top", {"/gen.st"}, "gen.st", false, true},
      {"a trailing slash: folders only", {"build/"}, "build", true, true},
      {"a trailing slash leaves a file", {"build/"}, "build", false, false},
      {"negation takes back", {"*.st", "!keep.st"}, "keep.st", false, false},
      {"the last that matches decides", {"!keep.st", "*.st"}, "keep.st", false, true},
      {"no pattern matches", {"*.il"}, "a.st", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lint::ExcludePatterns(c.patterns).Excludes(c.path, c.folder), c.excluded) << c.what;
  }
}

// A walk leaves out what the patterns match, folders whole (never listed); a file named itself
// is linted all the same.
TEST(ExcludePatterns, LeaveFilesAndFoldersOutOfAWalk) {
  lint::memory::MemoryFiles files;
  files.folders = {"r", "r/build", "r/src", "r/src/gen"};
  files.sources = {{"r/a.st", "{a}"},
                   {"r/build/b.st", "{b}"},
                   {"r/src/c.st", "{c}"},
                   {"r/src/gen/d.st", "{d}"},
                   {"r/src/keep.st", "{e}"}};
  lint::LintArguments args;
  // The second path lies inside a folder the patterns exclude, which shows that naming a file
  // passes them by.
  args.paths = {"r", "r/build/b.st"};
  // Read from the folder given, so "src/..." means r/src. The second pattern matches c.st,
  // gen/d.st and keep.st, as ** may stand for no folder at all; the third then takes keep.st back.
  args.excludes = {"build/", "src/**/*.st", "!src/keep.st"};
  args.ignored.assign(lint::Rules().size(), false);
  const lint::LintContext context{
      plchook::pragma::CheckPragma, [](std::string_view s) { return std::string(s); }, {}};
  lint::LintResult result;
  lint::LintPaths(args, context, files, result, [](const std::string&) {});
  // Order counts: r/build/b.st comes last because it was read for the second path. Had the walk of
  // r entered r/build, it would be here twice or earlier.
  EXPECT_EQ(files.read, (std::vector<std::string>{"r/a.st", "r/src/keep.st", "r/build/b.st"}));
}

}  // namespace
