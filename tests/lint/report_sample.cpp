// Writes a report with every rule firing, awkward file names and texts, a suppressed finding and a
// file not checked, for a validator to read: report_sample FORMAT OUTPUT.
#include <cstdio>
#include <string>

#include "lint.h"
#include "pragma/checker.h"
#include "report_writers.h"

// Lints three sources held in the code into one result, adds a finding and a file error by hand,
// and writes the whole as one report in the format named by the first argument. The exit code is 0
// only when the complete report is on disk, and 2 otherwise.
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  namespace lint = plchook::lint;
  const lint::LintContext context{
      plchook::pragma::CheckPragma, [](std::string_view bytes) { return std::string(bytes); }, {}};
  lint::LintChoices choices;
  choices.fingerprints = true;  // as a Code Quality report has them
  lint::LintScratch scratch;
  lint::LintResult result;
  // Each call adds to the same result, so the report covers all the sources; the scratch is shared
  // between them.
  const auto check = [&](const std::string& file, std::string_view source) {
    lint::LintSource(file, source, context, choices, result, scratch);
  };
  check("examples/all rules.st",
        "{parameter list subindex=2 SelectText=\"x\" MinIntern=x MaxIntern=x MIN=x "
        "MAX=x value=x}\n"
        "{instance list template=ARRAY basesubindex=0 SelectText=\"1:a\n2:b\"}\n"
        "{MinIntern=5 MaxIntern=1 MIN=5 MAX=1 value=9}\n'open\n{open (* open");
  check("src\\Gr\xC3\xBCn #1.st", "\xE2\x82\xAC {MIN=1 MAX=0} (* ");
  check("./clean <&>.st",
        "{MIN=0 MAX=1}\n{MIN=1 MAX=0} // plchook-lint: ignore external-range-empty\n");
  // Quotes, angle brackets, a line end and a control byte, for the format to escape.
  result.Add("x.st", 1, 1, 1, 9, lint::RuleIndexOfRecord(9, "new"), "a \"new\" <one>\r\n\x01",
             "new");
  result.errors.push_back({"missing.st", "cannot read missing.st: file not found"});
  // Looked up before the output is opened, so an unknown format leaves an existing file as it was.
  const lint::ReportFormat* format = lint::FindFormat(argv[1]);
  if (format == nullptr) return 2;
  const std::string report = lint::WriteReport(*format, result, context.toUtf8,
                                               {"plchook-host", "1.0.0", "plchook.dll", "1.0.0"});
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 2;
  const bool written = std::fwrite(report.data(), 1, report.size(), out) == report.size();
  // The file is closed even after a short write, and a failure on closing counts, since buffered
  // bytes may only be written then.
  return std::fclose(out) == 0 && written ? 0 : 2;
}
