// The walk through folders: links, files that are no regular files, names in messages.
#include "lint_run.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "pragma/checker.h"

namespace {

namespace lint = plchook::lint;

// A file system in memory: real paths, and links that stand for another path.
class MemoryFiles final : public lint::SourceFiles {
 public:
  std::map<std::string, std::string> sources;  // real path: text
  std::set<std::string> folders, pipes;
  std::map<std::string, std::string> links;  // link path: target path
  std::vector<std::string> read;

  bool IsDirectory(const std::string& path) override { return folders.count(Real(path)) != 0; }

  bool List(const std::string& folder, lint::FolderListing& listing, std::string&) override {
    const std::string real = Real(folder);
    const auto inside = [&](const std::string& path) {
      return path.size() > real.size() && path.compare(0, real.size() + 1, real + "/") == 0 &&
             path.find('/', real.size() + 1) == std::string::npos;
    };
    const auto add = [&](const std::string& path) {
      const std::string name = path.substr(real.size() + 1);
      const std::string target = Real(path);
      (folders.count(target) ? listing.folders
       : pipes.count(target) ? listing.others
                             : listing.files)
          .push_back(name);
    };
    for (const auto& [path, text] : sources) {
      if (inside(path)) add(path);
    }
    for (const std::set<std::string>* kind : {&folders, &pipes}) {
      for (const std::string& path : *kind) {
        if (inside(path)) add(path);
      }
    }
    for (const auto& [path, target] : links) {
      if (inside(path)) add(path);
    }
    return true;
  }

  std::string Identity(const std::string& path) override {
    const std::string real = Real(path);
    return folders.count(real) != 0 || sources.count(real) != 0 ? real : std::string();
  }

  bool Read(const std::string& path, lint::SourceText& content, std::string& reason) override {
    read.push_back(path);
    const auto found = sources.find(Real(path));
    if (found == sources.end()) {
      reason = "no such file";
      return false;
    }
    content.Buffer() = found->second;
    return true;
  }

  bool Write(const std::string& path, std::string_view bytes, std::string&) override {
    sources[Real(path)] = std::string(bytes);
    return true;
  }

 private:
  std::string Real(std::string path) const {
    for (bool replaced = true; replaced;) {
      replaced = false;
      for (const auto& [link, target] : links) {
        if (path == link || path.compare(0, link.size() + 1, link + "/") == 0) {
          path = target + path.substr(link.size());
          replaced = true;
        }
      }
    }
    return path;
  }
};

std::vector<std::string> complaints;
void Collect(const std::string& text) { complaints.push_back(text); }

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

// Linked folders are walked, each real folder once, so that a loop of links ends.
TEST(LintPaths, FollowsLinkedFoldersOnce) {
  MemoryFiles files;
  files.folders = {"r", "r/sub", "elsewhere"};
  files.sources = {{"r/a.st", "{a}"}, {"r/sub/b.st", "{b}"}, {"elsewhere/c.st", "{MIN=x}"}};
  files.links = {
      {"r/loop", "r"}, {"r/sub/up", "r"}, {"r/there", "elsewhere"}, {"r/there2", "elsewhere"}};
  const lint::LintResult result = LintTree(files, {"r"});
  EXPECT_EQ(files.read, (std::vector<std::string>{"r/a.st", "r/sub/b.st", "r/there/c.st"}));
  ASSERT_EQ(result.findings.size(), 1u) << "the only finding lies behind a link";
  EXPECT_EQ(result.File(result.findings[0]), "r/there/c.st");
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(lint::ExitStatus(result), 1);
}

// A pipe met in a walk would block the reader: named as not checked, never opened.
TEST(LintPaths, NamesWhatIsNoRegularFile) {
  MemoryFiles files;
  files.folders = {"r"};
  files.sources = {{"r/a.st", "{a}"}};
  files.pipes = {"r/fifo.st", "r/fifo"};
  const lint::LintResult result = LintTree(files, {"r"});
  EXPECT_EQ(files.read, (std::vector<std::string>{"r/a.st"}));
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].file, "r/fifo.st");
  EXPECT_EQ(complaints, (std::vector<std::string>{"cannot read r/fifo.st: not a regular file (a "
                                                  "pipe, socket or device), so not opened"}));
  EXPECT_EQ(lint::ExitStatus(result), 2);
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
    files.folders = {"r", "elsewhere"};
    files.sources = {{"r/a.st", "{a}"},
                     {"r/b.st", "{b}"},
                     {"elsewhere/c.st", "{c}"},
                     {"report.txt", "old report"}};
    files.links = {{"r/there", "elsewhere"}};
    const lint::LintResult result = LintTree(files, {"r"}, c.output);
    if (c.refused) {
      EXPECT_TRUE(files.read.empty()) << c.what;
      ASSERT_EQ(complaints.size(), 1u) << c.what;
      EXPECT_NE(complaints[0].find("would overwrite the source"), std::string::npos) << c.what;
      EXPECT_EQ(lint::ExitStatus(result), 2) << c.what;
    } else {
      EXPECT_EQ(files.read.size(), 3u) << c.what;
      EXPECT_TRUE(complaints.empty()) << c.what;
    }
  }
}

// Each error on one line, with the name as the reports write it.
TEST(LintPaths, ErrorsNameFilesOnOneLine) {
  MemoryFiles files;
  files.sources = {{"nul\n.st", std::string("{a}\r\0", 5)}};
  LintTree(files, {"gone\n\xE9.st", "nul\n.st"});
  EXPECT_EQ(complaints,
            (std::vector<std::string>{"cannot read gone%0A%E9.st: no such file",
                                      "cannot check nul%0A.st: a NUL byte on line 2 (UTF-16 or "
                                      "binary?); sources are text in the ANSI code page"}));
}

}  // namespace
