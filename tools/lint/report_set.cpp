#include "report_set.h"

#include "report_escapes.h"

namespace plchook::lint {

RunReports::RunReports(const LintArguments& args, const ToUtf8& toUtf8, const ToolInfo& tool,
                       const OpenDestination& open) {
  std::vector<ReportRequest> all{{&args.format, args.output.empty() ? "-" : args.output}};
  all.insert(all.end(), args.reports.begin(), args.reports.end());
  for (const ReportRequest& request : all) {
    auto report = std::make_unique<Report>();
    Report& r = *report;
    r.file = request.file;
    r.destination = open(r.file);
    r.out = std::make_unique<ReportOut>(
        [&r](std::string_view piece) { return r.destination->Write(piece, r.reason); });
    set_.Join(request.format->make(*r.out, toUtf8, tool));
    reports_.push_back(std::move(report));
  }
}

std::vector<std::string> RunReports::Finish(const LintTotals& totals) {
  set_.Finish(totals);
  std::vector<std::string> failed;
  for (const auto& report : reports_) {
    if (report->out->Flush() && report->destination->Close(report->reason)) continue;
    failed.push_back("cannot write the report " +
                     (report->file == "-" ? "to standard output" : DisplayName(report->file)) +
                     ": " + report->reason);
  }
  return failed;
}

bool ReportsShowRecords(const LintArguments& args) {
  bool any = args.format.records;
  for (const ReportRequest& report : args.reports) any = any || report.format->records;
  return any;
}

bool ReportsShowFingerprints(const LintArguments& args) {
  bool any = args.format.fingerprints;
  for (const ReportRequest& report : args.reports) any = any || report.format->fingerprints;
  return any;
}

}  // namespace plchook::lint
