#ifndef PLCHOOK_LINT_REPORT_SET_H
#define PLCHOOK_LINT_REPORT_SET_H

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lint_options.h"
#include "report_writers.h"

namespace plchook::lint {

// Several reports of one run written as one: each part and the end go to every writer in turn,
// so that each report is, byte for byte, what a run of its format alone writes. With one writer
// its parts are written on the run's threads as they would be alone.
class ReportSet final : public ReportWriter {
 public:
  void Join(std::unique_ptr<ReportWriter> writer) { writers_.push_back(std::move(writer)); }
  void Add(const LintResult& part) override {
    for (const auto& writer : writers_) writer->Add(part);
  }
  void Finish(const LintTotals& totals) override {
    for (const auto& writer : writers_) writer->Finish(totals);
  }
  std::unique_ptr<PartWriter> NewPartWriter() const override {
    return writers_.size() == 1 ? writers_[0]->NewPartWriter() : nullptr;
  }
  void AddWritten(std::string_view written) override { writers_[0]->AddWritten(written); }

 private:
  std::vector<std::unique_ptr<ReportWriter>> writers_;
};

// Where a program writes one report: standard output, or a file it makes when the first piece
// comes (after the walk has listed the sources, so that it is never one of them).
class ReportDestination {
 public:
  virtual ~ReportDestination() = default;
  // False with the reason when the piece could not be written.
  virtual bool Write(std::string_view piece, std::string& reason) = 0;
  // The report complete (an empty one still makes its file): false with the reason.
  virtual bool Close(std::string& reason) = 0;
};
// The destination of `file`; "-" is standard output.
using OpenDestination = std::function<std::unique_ptr<ReportDestination>(const std::string& file)>;

// A run's reports: the one of --format and --output, then each of --report, each written into its
// destination as it goes. One that cannot be written leaves the others whole.
class RunReports {
 public:
  RunReports(const LintArguments& args, const ToUtf8& toUtf8, const ToolInfo& tool,
             const OpenDestination& open);
  ReportWriter& Writer() { return set_; }
  // Finishes each report and completes its destination; what could not be written, a line each.
  std::vector<std::string> Finish(const LintTotals& totals);

 private:
  struct Report {
    std::string file;
    std::unique_ptr<ReportDestination> destination;
    std::string reason;  // why it could not be written
    std::unique_ptr<ReportOut> out;
  };
  std::vector<std::unique_ptr<Report>> reports_;
  ReportSet set_;
};

// Whether any report of the run shows each finding's record, or its fingerprint.
bool ReportsShowRecords(const LintArguments& args);
bool ReportsShowFingerprints(const LintArguments& args);

}  // namespace plchook::lint

#endif
