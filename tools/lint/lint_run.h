#ifndef PLCHOOK_LINT_LINT_RUN_H
#define PLCHOOK_LINT_LINT_RUN_H

#include <string>
#include <string_view>

#include "lint.h"
#include "lint_options.h"
#include "report_writers.h"
#include "source_files.h"

namespace plchook::lint {

// Lints every path of `args` (ListSources says which files, in which order). Whatever cannot be
// read or listed is an error of the run, told to `complain` as it is met, as are a source file
// that is no regular file (never opened) and a source the lint cannot check (LintSource), and the
// rest is still checked. With `args.jobs` above one, files are linted on that many threads (the
// check and the conversions must allow it); each file's findings and errors still go to `report`,
// and to `complain`, in the order one thread takes. When `args.output` is one of the sources,
// nothing is linted: the report, written as it goes, would overwrite that source before it is
// read; the result is `refused`, told to `complain`, and the caller writes no report; so it is
// when `args.baseline` cannot be read or is no baseline. Findings of ignored rules are not made;
// suppressed ones go to `report` marked so; those of the baseline (or of the one written, without
// one to read) are left out and counted, as are the baseline's entries that the run did not meet.
// Returns the run's counts and errors.
LintTotals LintPaths(const LintArguments& args, const LintContext& context, SourceFiles& files,
                     ReportWriter& report, void (*complain)(const std::string& reason));

// Writes the rule list of --list-rules to `args.output` (not empty); returns what went wrong (one
// line), empty when it is written. No walk says which files are sources: an existing file named
// as one (by `args.extensions`, an .xml aside, which may be a report of another run) is refused.
std::string WriteRuleList(const LintArguments& args, std::string_view list, SourceFiles& files);

// The same into one result, whole.
void LintPaths(const LintArguments& args, const LintContext& context, SourceFiles& files,
               LintResult& result, void (*complain)(const std::string& reason));

}  // namespace plchook::lint

#endif
