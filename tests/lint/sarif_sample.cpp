// Writes a SARIF report with every rule firing, awkward file names and a file not checked, for
// the validator to read: sarif_sample OUTPUT.
#include <cstdio>
#include <string>

#include "lint.h"
#include "pragma/checker.h"
#include "report_writers.h"

// Lints two sources into one result, adds a finding and a file error by hand, and writes it all as
// SARIF to the path given. It exits with 0 only when the complete report is written, else with 2.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  namespace lint = plchook::lint;
  const lint::LintContext context{
      plchook::pragma::CheckPragma, [](std::string_view bytes) { return std::string(bytes); }, {}};
  lint::LintResult result;
  lint::LintSource("examples/all rules.st",
                   "{parameter list subindex=2 SelectText=\"x\" MinIntern=x MaxIntern=x MIN=x "
                   "MAX=x value=x}\n"
                   "{instance list template=ARRAY basesubindex=0 SelectText=\"1:a\n2:b\"}\n"
                   "{MinIntern=5 MaxIntern=1 MIN=5 MAX=1 value=9}\n'open\n{open (* open",
                   context, result);
  lint::LintSource("src\\Gr\xC3\xBCn #1.st", "\xE2\x82\xAC {MIN=1 MAX=0} (* ", context, result);
  // Added directly, with no source behind it.
  result.Add("x.st", 1, 1, 1, 9, lint::RuleIndexOfRecord(9, "new"), "new", "new");
  result.errors.push_back({"missing.st", "cannot read missing.st: file not found"});
  const std::string sarif = lint::WriteReport("sarif", result, context.toUtf8,
                                              {"plchook-host", "1.0.0", "plchook.dll", "1.0.0"});
  // Opened as binary, so that no line end is translated on the way out.
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 2;
  const bool written = std::fwrite(sarif.data(), 1, sarif.size(), out) == sarif.size();
  // Closing comes first in the condition, so it happens after a short write too, and its own
  // failure is not lost.
  return std::fclose(out) == 0 && written ? 0 : 2;
}
