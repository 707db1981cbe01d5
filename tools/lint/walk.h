#ifndef PLCHOOK_LINT_WALK_H
#define PLCHOOK_LINT_WALK_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lint_options.h"
#include "source_files.h"

namespace plchook::lint {

// One source of a run, in the order of its report: a file to lint, or what went wrong instead.
struct SourceEntry {
  explicit SourceEntry(std::string file, std::string what = {})
      : path(std::move(file)), error(std::move(what)) {}
  std::string path;
  std::string error;                 // not empty: this, instead of a file
  std::unique_ptr<SourceText> read;  // standard input, read before the others start
  bool readOk = false;
  std::string readReason;
  bool walked = false;  // found in a folder, not named itself
};

// The sources of `args.paths`, in order: a file or "-" as it is (the run reads standard input
// before the others start), a folder's source files (by extension, any ASCII case) recursively,
// in name order with the folders after the files beside them, following links to folders and
// walking each real folder once, without what --exclude leaves out (a file named itself is
// linted all the same). What cannot be listed, entered or told apart, a source that is
// no regular file (never opened) and a folder without sources are entries with their error. No
// file is read.
// A link to a folder is followed when it leads inside one of the folders given (by where
// SourceFiles::Absolute places it), or with `args.followLinks`; the others go to `notFollowed`.
std::vector<SourceEntry> ListSources(const LintArguments& args, SourceFiles& files,
                                     std::vector<std::string>* notFollowed = nullptr);

// Whether a walk takes the file `name` as a source: its extension is one of `extensions`, in any
// ASCII case.
bool IsSourceName(const std::string& name, const std::vector<std::string>& extensions);

// `name` under `folder`, with one separator between them.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace plchook::lint

#endif
