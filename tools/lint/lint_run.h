#ifndef PLCHOOK_LINT_LINT_RUN_H
#define PLCHOOK_LINT_LINT_RUN_H

#include <string>
#include <vector>

#include "lint.h"
#include "report_writers.h"

namespace plchook::lint {

// The text languages' files, as projects export them.
constexpr const char* kDefaultExtensions = "st,il,exp,iec";

// The lint command's arguments, the same in every program that offers it.
struct LintArguments {
  ReportFormat format = DefaultFormat();
  std::string output;  // empty: standard output
  bool nestedComments = false;
  std::string extensionList = kDefaultExtensions;
  std::vector<std::string> extensions{"st", "il", "exp", "iec"};
  std::vector<std::string> paths;  // files, folders and "-" for standard input
  // Options only one program has (such as --codepage), with their values.
  std::vector<std::pair<std::string, std::string>> extra;
};

// Reads `args` (options anywhere, `--name value` or `--name=value`, `--` ends the options).
// `extraValued` names the options with a value that the calling program adds. Returns what is
// wrong, empty when nothing is.
std::string ParseLintArguments(const std::vector<std::string>& args,
                               const std::vector<std::string>& extraValued, LintArguments& parsed);

// Why a file that is no regular file is not read.
constexpr const char* kNotRegularFile =
    "not a regular file (a pipe, socket or device), so not opened";

// What a folder holds, by kind; links count as what they lead to.
struct FolderListing {
  std::vector<std::string> files;  // regular files, and links that lead nowhere
  std::vector<std::string> folders;
  std::vector<std::string> others;  // pipes, devices, sockets: reading one could wait for ever
};

// What the platform provides to a lint run.
class SourceFiles {
 public:
  virtual ~SourceFiles() = default;
  virtual bool IsDirectory(const std::string& path) = 0;
  // The names in `folder`, in any order. False with the reason when it cannot be listed.
  virtual bool List(const std::string& folder, FolderListing& listing, std::string& reason) = 0;
  // What tells one real folder from every other (a link and its target alike); empty when the
  // platform cannot tell.
  virtual std::string FolderIdentity(const std::string& folder) = 0;
  // The whole file, or standard input for "-". False with the reason when it cannot be read.
  virtual bool Read(const std::string& path, std::string& content, std::string& reason) = 0;
};

// Lints every path: a folder's source files (by extension, any ASCII case) recursively, in name
// order with the folders after the files beside them, following links to folders and walking
// each real folder once. Whatever cannot be read or listed goes to `result.errors` and to
// `complain`, as do a source file that is no regular file (never opened) and a source the lint
// cannot check (LintSource), and the rest is still checked.
void LintPaths(const LintArguments& args, const LintContext& context, SourceFiles& files,
               LintResult& result, void (*complain)(const std::string& reason));

}  // namespace plchook::lint

#endif
