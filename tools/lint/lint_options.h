#ifndef PLCHOOK_LINT_LINT_OPTIONS_H
#define PLCHOOK_LINT_LINT_OPTIONS_H

#include <string>
#include <string_view>
#include <vector>

#include "report_writers.h"
#include "source_kinds.h"

namespace plchook::lint {

// The lint command's arguments, the same in every program that offers it.
struct LintArguments {
  ReportFormat format = DefaultFormat();
  std::string output;                  // empty: standard output
  std::vector<ReportRequest> reports;  // --report, each besides the one of --format and --output
  bool nestedComments = false;
  // --nested-comments or --no-nested-comments was given: an export's header does not decide.
  bool nestingGiven = false;
  EncodingChoice encoding = EncodingChoice::Auto;
  // What UTF-8 and UTF-16 sources are converted to, as the host holds its text: set by the
  // program (no character past ASCII is held without it).
  HostCodePage codePage;
  unsigned codePageNumber = 1252;  // plchook-lint's --codepage, which the program makes codePage of
  std::string extensionList = DefaultExtensionList();
  std::vector<std::string> extensions = DefaultExtensions();
  std::vector<std::string> paths;     // files, folders and "-" for standard input
  std::vector<std::string> excludes;  // --exclude: patterns of what a walk leaves out
  bool followLinks = false;  // --follow-links: also links to folders outside the folders given
  unsigned jobs = 1;         // files linted at once
  // By index into Rules(), as --select and --ignore name them (empty when not given); `ignored`
  // is what they make together (FinishLintArguments).
  std::vector<bool> select, ignore;
  std::vector<bool> ignored;
  bool listRules = false;
  std::string baseline;  // read: its findings are known, left out of the report
  // Written with the run's findings, which are then known; with `baseline`, with those of its
  // findings the run met.
  std::string writeBaseline;
};

// How plchook-lint.toml gives an option (its key is the option's name without "--"), if at all:
// what is no setting of a repository (the report, a baseline to write) belongs to each call.
enum class Configured {
  No,
  Text,  // a string (or a number), the option's value
  List,  // an array of strings, given as one comma-separated value; or that string
  Each,  // an array of strings, each given in turn, as an option given again (--exclude)
  Path,  // a string, a path relative to the file's folder
  Flag,  // true gives the flag, false its contrary
};

// One option of the lint: its command-line name, the help and how its value sets the arguments.
// The configuration file and an editor's settings map their keys through the same rows.
struct LintOption {
  std::string_view name;   // "--format"
  std::string_view value;  // what the help calls its value, "FORMAT"; empty for a flag
  // The flag that says the opposite, for a flag: both on one command line are wrong.
  std::string_view contrary;
  // What it does, for the help: lines of at most 71 characters, each from the help's column 21.
  std::string_view help;
  // What comes from another table (the formats, the default extensions), as lines after `help`;
  // or null.
  std::string (*valuesHelp)();
  // Sets `args` from `value` (empty for a flag); returns what is wrong, empty when nothing is.
  // A later call replaces what an earlier one set.
  std::string (*set)(std::string_view value, LintArguments& args);
  Configured configured = Configured::No;
};

// The options every program's lint command has, in the order of its help. Made from constants:
// any static's initialiser may call it.
std::vector<LintOption> LintOptions();
// plchook-lint's own: --codepage, and --jobs (plchook-host lints on one thread, as the host calls).
LintOption CodePageOption();
LintOption JobsOption();

// The row of `options` named `name` (as "--format"), or null; it points into `options`.
const LintOption* FindLintOption(const std::vector<LintOption>& options, std::string_view name);

// Reads `args` by `options` (anywhere, `--name value` or `--name=value`, `--` ends them; of an
// option given twice the last counts), then FinishLintArguments. Returns what is wrong, empty when
// nothing is; `parsed` keeps what it held for the options not given (a configuration's values).
std::string ParseLintArguments(const std::vector<std::string>& args,
                               const std::vector<LintOption>& options, LintArguments& parsed);

// Makes `args.ignored` from `select` and `ignore`; returns what is wrong (a lexical rule ignored),
// empty when nothing is.
std::string FinishLintArguments(LintArguments& args);

// The help of `options`: each from column 2 (counted from 0), its help at column 21 (on a line of
// its own after a longer name), lines no longer than 92.
std::string LintOptionsHelp(const std::vector<LintOption>& options);

// "[--format FORMAT] [--nested-comments] ... PATH...", every option of `options` in order: lines
// from the second on indented to `column`, none longer than `width`; the first starts at `column`
// after what the caller wrote.
std::string LintSynopsis(const std::vector<LintOption>& options, std::size_t column,
                         std::size_t width);

// What the help says after the options of every program: suppression comments.
extern const char kSuppressionHelp[];

}  // namespace plchook::lint

#endif
