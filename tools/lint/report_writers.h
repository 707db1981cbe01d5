#ifndef PLCHOOK_LINT_REPORT_WRITERS_H
#define PLCHOOK_LINT_REPORT_WRITERS_H

#include <functional>
#include <memory>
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

// Where a report goes: collected in a buffer and handed on in pieces as it grows, so that no
// report is ever held whole.
class ReportOut {
 public:
  // Takes each piece; false when it could not be written, after which the rest is dropped.
  using Sink = std::function<bool(std::string_view)>;
  explicit ReportOut(Sink sink) : sink_(std::move(sink)) {}
  ReportOut(const ReportOut&) = delete;
  ReportOut& operator=(const ReportOut&) = delete;

  std::string& Buffer() { return buffer_; }
  // Hands the buffer on once it holds a piece's worth.
  void Piece() {
    if (buffer_.size() >= kPiece) Flush();
  }
  // After the buffer: small bytes into it, large ones handed on as they are.
  void Write(std::string_view bytes);
  // Hands on what is left; false when any piece could not be written.
  bool Flush();

 private:
  static constexpr std::size_t kPiece = 1 << 16;
  Sink sink_;
  std::string buffer_;
  bool failed_ = false;
};

// A report as it is made: each file's findings in the order of the run, then the end, with the
// run's counts and every error. Formats whose beginning needs the counts or the errors (JSON,
// SARIF) keep the findings compact until the end; the others write each file's as it comes.
// Writes parts' findings apart from the report, as its writer would write them: one for each
// thread, so that parts are written at once.
class PartWriter {
 public:
  virtual ~PartWriter() = default;
  virtual void Write(const LintResult& part, std::string& out) = 0;
};

class ReportWriter {
 public:
  virtual ~ReportWriter() = default;
  virtual void Add(const LintResult& part) = 0;
  virtual void Finish(const LintTotals& totals) = 0;
  // For the formats that write each part as it comes: a PartWriter, made on any thread; null for
  // the others.
  virtual std::unique_ptr<PartWriter> NewPartWriter() const { return nullptr; }
  // What a PartWriter of this writer wrote of a part, where Add would have taken the part.
  virtual void AddWritten(std::string_view) {}
};

// A report format: the name --format takes, what its reports are (one line, for the help) and its
// writer, which writes the report as UTF-8, every line ended by LF. Messages and records are
// converted by `toUtf8`; file names are written by DisplayName (SARIF's URIs percent-encode them).
struct ReportFormat {
  std::string_view name;
  std::string_view description;
  std::unique_ptr<ReportWriter> (*make)(ReportOut& out, const ToUtf8& toUtf8, const ToolInfo& tool);
  // Every rule id with its summary, for --list-rules: text a line each, json an array of
  // {"id", "summary"}, sarif a run with the rules and no results, github a notice each.
  std::string (*rules)(const ToolInfo& tool);
  // Whether its reports show each finding's record, which the lint keeps only then.
  bool records;
};

// The format named so, or null; the default when nothing is asked for.
const ReportFormat* FindFormat(std::string_view name);
const ReportFormat& DefaultFormat();
// Every format's name, "a, b or c", with " (default)" after the default's when asked.
std::string FormatNames(bool markDefault);
// "a (default): what a is; b: what b is", each line from the second on indented to `column` and
// none longer than `width`: the first starts at `column` after what the caller wrote.
std::string FormatDescriptions(std::size_t column, std::size_t width);

// The whole report of `result` at once.
std::string WriteReport(const ReportFormat& format, const LintResult& result, const ToUtf8& toUtf8,
                        const ToolInfo& tool);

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
void AppendJsonString(std::string& out, std::string_view utf8);
// A file name as a URI reference: relative names stay relative, `/` separated, without empty or
// `.` segments.
std::string ArtifactUri(std::string_view utf8File);
// The workflow-command escapes of a message and of a property value.
std::string EscapeCommandData(std::string_view text);
std::string EscapeCommandProperty(std::string_view text);

}  // namespace plchook::lint

#endif
