#ifndef PLCHOOK_LINT_REPORT_WRITERS_H
#define PLCHOOK_LINT_REPORT_WRITERS_H

#include <string>
#include <string_view>

#include "lint.h"

namespace plchook::lint {

// Who made the report, for SARIF's tool section; an empty version is left out.
struct ToolInfo {
  std::string name;
  std::string version;
  std::string dllName;
  std::string dllVersion;
};

// A report format: the name --format takes, what its reports are (one line, for the help) and its
// writer, which returns the whole report as UTF-8, every line ended by LF. Messages and records are
// converted by `toUtf8`; file names are written by DisplayName (SARIF's URIs percent-encode them).
struct ReportFormat {
  std::string_view name;
  std::string_view description;
  std::string (*write)(const LintResult& result, const ToUtf8& toUtf8, const ToolInfo& tool);
};

// The format named so, or null; the default when nothing is asked for.
const ReportFormat* FindFormat(std::string_view name);
const ReportFormat& DefaultFormat();
// Every format's name, "a, b or c", with " (default)" after the default's when asked.
std::string FormatNames(bool markDefault);
// "a (default): what a is; b: what b is", each line from the second on indented to `column` and
// none longer than `width`: the first starts at `column` after what the caller wrote.
std::string FormatDescriptions(std::size_t column, std::size_t width);

inline std::string WriteReport(const ReportFormat& format, const LintResult& result,
                               const ToUtf8& toUtf8, const ToolInfo& tool) {
  return format.write(result, toUtf8, tool);
}

// `FILE:LINE:COL: error: MESSAGE [code N]` lines and `N finding(s) in M pragma(s) of K file(s)`.
std::string WriteText(const LintResult& result, const ToUtf8& toUtf8);
// {"files", "pragmas", "findings": [{"file", "line", "column", "code", "rule", "message",
// "record"}], "errors": [{"file", "message"}]}
std::string WriteJson(const LintResult& result, const ToUtf8& toUtf8);
// SARIF 2.1.0 for code scanning: every rule described, relative artifact URIs, UTF-16 columns.
std::string WriteSarif(const LintResult& result, const ToUtf8& toUtf8, const ToolInfo& tool);
// `::error file=F,line=L,col=C,title=RULE::MESSAGE [code N]`, escaped as the runner reads it.
std::string WriteGithub(const LintResult& result, const ToUtf8& toUtf8);

// `text` with line ends, tabs and other control characters written as escapes, for one line.
std::string Printable(std::string_view text);
// A file name as every report and message writes it: its UTF-8 text with `%XX` (two upper-case
// hex digits) for each byte that is not UTF-8 and for each control character, and `%25` for a
// `%` that would read as such an escape; one name, one spelling, on one line.
std::string DisplayName(std::string_view file);
// `text` as a JSON string literal (quotes included); malformed UTF-8 becomes U+FFFD.
std::string JsonString(std::string_view utf8);
// A file name as a URI reference: relative names stay relative, `/` separated, without empty or
// `.` segments.
std::string ArtifactUri(std::string_view utf8File);
// The workflow-command escapes of a message and of a property value.
std::string EscapeCommandData(std::string_view text);
std::string EscapeCommandProperty(std::string_view text);

}  // namespace plchook::lint

#endif
