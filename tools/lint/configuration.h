#ifndef PLCHOOK_LINT_CONFIGURATION_H
#define PLCHOOK_LINT_CONFIGURATION_H

#include <string>
#include <string_view>
#include <vector>

#include "lint_options.h"

namespace plchook::lint {

class SourceFiles;

// The file a repository keeps the lint's settings in, found in the current folder or the nearest
// folder above it, up to the repository's root (a folder holding .git).
constexpr std::string_view kConfigurationName = "plchook-lint.toml";

// Sets `parsed` from the configuration: the file --config FILE names in `args`, else
// plchook-lint.toml where the current folder or the nearest above holds one, up to the
// repository's root, else none (and none with --no-config). Its keys are the configurable
// options' names without "--", with TOML values of their kind; paths in it are relative to its
// folder; a key of an option another program has (--codepage, say) is read and passed over. The
// command line, read after it, overrides it. Returns what is wrong, one line naming the file and
// the line, empty when nothing is; `used` is the file read, empty when none.
std::string ReadConfiguration(const std::vector<std::string>& args,
                              const std::vector<LintOption>& options, SourceFiles& files,
                              LintArguments& parsed, std::string* used = nullptr);

}  // namespace plchook::lint

#endif
