#ifndef PLCHOOK_LINT_OPTIONS_H
#define PLCHOOK_LINT_OPTIONS_H

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plchook::lint {

// A command's arguments: options (`--name VALUE`, `--name=VALUE`, flags) anywhere, `--` ends
// them, `-` is an argument.
struct Options {
  std::map<std::string, std::string> values;  // of an option given twice, the last
  // Every option with a value as given, in the order of the command line: one that may be
  // repeated is read from here.
  std::vector<std::pair<std::string, std::string>> valuesInOrder;
  std::set<std::string> flags;
  std::vector<std::string> positional;
  bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
};

// Reads `args` knowing the options with a value and the flags; returns what is wrong (an unknown
// option, a value missing), empty when nothing is.
std::string ParseOptions(const std::vector<std::string>& args,
                         const std::vector<std::string>& valued,
                         const std::vector<std::string>& flags, Options& parsed);

}  // namespace plchook::lint

#endif
