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
  Format format = Format::Text;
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

// What the platform provides to a lint run.
class SourceFiles {
 public:
  virtual ~SourceFiles() = default;
  virtual bool IsDirectory(const std::string& path) = 0;
  // The names in `folder`, files and folders apart, in any order; a folder that leads back into
  // its own tree (a link) is left out. False with the reason when it cannot be listed.
  virtual bool List(const std::string& folder, std::vector<std::string>& files,
                    std::vector<std::string>& folders, std::string& reason) = 0;
  // The whole file, or standard input for "-". False with the reason when it cannot be read.
  virtual bool Read(const std::string& path, std::string& content, std::string& reason) = 0;
};

// Lints every path: a folder's source files (by extension, any ASCII case) recursively, in name
// order with the folders after the files beside them. Whatever cannot be read or listed goes to
// `result.errors` and to `complain`, as does a source the lint cannot check (LintSource), and the
// rest is still checked.
void LintPaths(const LintArguments& args, const LintContext& context, SourceFiles& files,
               LintResult& result, void (*complain)(const std::string& reason));

}  // namespace plchook::lint

#endif
