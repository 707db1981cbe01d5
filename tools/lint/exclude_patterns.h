#ifndef PLCHOOK_LINT_EXCLUDE_PATTERNS_H
#define PLCHOOK_LINT_EXCLUDE_PATTERNS_H

#include <string>
#include <string_view>
#include <vector>

namespace plchook::lint {

// What --exclude leaves out of a walk, as a .gitignore says it: each pattern matches a file's or
// folder's path relative to the folder the walk was given ('/'-separated). `*` is any run of
// characters but '/', `?` one such character, `[a-z]` (`[!...]` or `[^...]` for the others) one
// of a set, `**` any run of folders (`**/x`, `a/**/x`, `a/**`), `\` takes the next character as
// it is. A pattern with a '/' before its end is anchored at the folder given (a leading '/' only
// says so); one without matches a name at any depth. A trailing '/' matches folders only. `!`
// first takes back what patterns before it left out; of several that match, the last decides.
class ExcludePatterns {
 public:
  ExcludePatterns() = default;
  explicit ExcludePatterns(const std::vector<std::string>& patterns);

  bool Empty() const { return patterns_.empty(); }
  // Whether the walk leaves out `path` (relative, '/'-separated), a folder when `folder`.
  bool Excludes(std::string_view path, bool folder) const;

 private:
  struct Pattern {
    std::string glob;  // without '!', leading '/' and trailing '/'
    bool negated = false;
    bool anchored = false;
    bool foldersOnly = false;
  };
  std::vector<Pattern> patterns_;
};

// Whether `text` matches `glob` as a whole (the syntax above; `*` and `?` never match '/').
bool GlobMatches(std::string_view glob, std::string_view text);

}  // namespace plchook::lint

#endif
