// text: a line a finding, `FILE:LINE:COL: error: MESSAGE [code N]`, then the summary.
#include <algorithm>

#include "finding_lines.h"
#include "pragma/rules.h"
#include "report_escapes.h"
#include "report_words.h"

namespace plchook::lint {
namespace {

// Fits FindingLines to this format, as its template argument: static members only, no state.
struct TextShape {
  static constexpr std::string_view kBegin = "", kBeforeLine = ":", kBeforeColumn = ":";
  static std::string Name(std::string_view file) { return DisplayName(file); }
  static std::size_t Column(const Finding& f) { return f.column; }
  // Code and line feed are added after the escaping, which covers the message alone.
  static std::string Tail(std::size_t, std::string_view utf8, std::int32_t code) {
    std::string tail = ": error: " + EscapeControls(utf8);
    AppendCode(tail, code);
    return tail + '\n';
  }
};

class TextWriter final : public LineWriter<FindingLines<TextShape>> {
 public:
  using LineWriter::LineWriter;
  // Writes only what follows the findings.
  void Finish(const LintTotals& totals) override {
    std::string& out = out_.Buffer();
    out += Summary(totals) + "\n";
    if (totals.fixed.empty()) return;
    out += FixedSummary(totals) + ":\n";
    for (const auto& [file, rule] : totals.fixed)
      out += "  " + EscapeControls(file + ": " + rule) + "\n";
  }
};

}  // namespace

std::unique_ptr<ReportWriter> NewTextWriter(ReportOut& out, const ToUtf8& toUtf8, const ToolInfo&) {
  return std::make_unique<TextWriter>(out, toUtf8);
}

// A rule a line: its id, padded to the longest, and its summary.
std::string TextRuleList(const ToolInfo&) {
  // The width must be known before the first line is written, hence two passes over the rules.
  std::size_t width = 0;
  for (const Rule& rule : Rules()) width = std::max(width, rule.id.size());
  std::string out;
  for (const Rule& rule : Rules()) {
    out += rule.id;
    // No id is longer than width, so the unsigned sum cannot wrap. If the longest has 12
    // characters, an id of 8 gets 12 + 2 - 8 = 6 spaces.
    out.append(width + 2 - rule.id.size(), ' ');
    out += rule.summary;
    out += '\n';
  }
  return out;
}

}  // namespace plchook::lint
