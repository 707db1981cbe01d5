#ifndef PLCHOOK_LINT_REPORT_WRITERS_H
#define PLCHOOK_LINT_REPORT_WRITERS_H

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "json_emitter.h"
#include "lint.h"
#include "report_escapes.h"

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

// Writes parts' findings apart from the report, as its writer would write them: one for each
// thread, so that parts are written at once.
class PartWriter {
 public:
  virtual ~PartWriter() = default;
  virtual void Write(const LintResult& part, std::string& out) = 0;
};

// A report as it is made: each file's findings in the order of the run, then the end, with the
// run's counts and every error. Formats whose beginning needs the counts or the errors (JSON,
// SARIF) keep the findings compact until the end; the others write each file's as it comes.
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

// What a format's columns count; kNone: it gives lines only.
enum class ColumnUnit : unsigned char { kBytes, kUtf16CodeUnits, kNone };

// A report format: a row of the formats' table (report_formats.cpp). Its writer writes the
// report as UTF-8, every line ended by LF; messages and records are converted by `toUtf8`, file
// names are written by DisplayName (SARIF's URIs percent-encode them).
struct ReportFormat {
  std::string_view name;         // what --format takes
  std::string_view description;  // what its reports are, for the help
  std::unique_ptr<ReportWriter> (*make)(ReportOut& out, const ToUtf8& toUtf8, const ToolInfo& tool);
  // Every rule id with its summary, for --list-rules, in the words of the format.
  std::string (*rules)(const ToolInfo& tool);
  // Whether its reports show each finding's record, which the lint keeps only then.
  bool records;
  // Whether its reports carry each finding's fingerprint (Finding::fingerprint), which the lint
  // makes only then or for a baseline.
  bool fingerprints;
  ColumnUnit columns;
};

// Every format, in the table's order (the order the help and the docs list them in).
struct FormatList {
  const ReportFormat* first;
  const ReportFormat* last;
  const ReportFormat* begin() const { return first; }
  const ReportFormat* end() const { return last; }
};
FormatList Formats();
// The format named so, or null.
const ReportFormat* FindFormat(std::string_view name);
// The format named so, which must be one (a name the program itself writes).
const ReportFormat& FormatNamed(std::string_view name);
// The one taken when --format is not given.
const ReportFormat& DefaultFormat();
// Every format's name, "a, b or c", with " (default)" after the default's when asked.
std::string FormatNames(bool markDefault);
// "a (default): what a is; b: what b is", each line from the second on indented to `column` and
// none longer than `width`: the first starts at `column` after what the caller wrote.
std::string FormatDescriptions(std::size_t column, std::size_t width);
// What columns count in each format: "bytes from 1 in text and json, UTF-16 code units in ...".
std::string ColumnUnits();

// A report a run writes besides the one of --format and --output: --report FORMAT=FILE.
struct ReportRequest {
  const ReportFormat* format = nullptr;
  std::string file;  // "-": standard output
};

// Reads "FORMAT=FILE" into `request`; returns what is wrong, empty when nothing is.
std::string ParseReportRequest(std::string_view value, ReportRequest& request);

// The whole report of `result` at once, in the format named so.
std::string WriteReport(const ReportFormat& format, const LintResult& result, const ToUtf8& toUtf8,
                        const ToolInfo& tool = {});
std::string WriteReport(std::string_view format, const LintResult& result, const ToUtf8& toUtf8,
                        const ToolInfo& tool = {});

}  // namespace plchook::lint

#endif
