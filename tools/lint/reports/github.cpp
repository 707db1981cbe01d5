// github: workflow commands, `::error file=F,line=L,col=C,title=RULE::MESSAGE [code N]`, escaped
// as the runner reads them.
#include "finding_lines.h"
#include "pragma/rules.h"
#include "report_escapes.h"
#include "report_words.h"

namespace plchook::lint {
namespace {

struct GithubShape {
  static constexpr std::string_view kBegin = "::error file=", kBeforeLine = ",line=",
                                    kBeforeColumn = ",col=";
  static std::string Name(std::string_view file) {
    return EscapeCommandProperty(DisplayName(file));
  }
  static std::size_t Column(const Finding& f) { return f.unicodeColumn; }
  static std::string Tail(std::size_t rule, std::string_view utf8, std::int32_t code) {
    std::string tail =
        ",title=" + EscapeCommandProperty(Rules()[rule].id) + "::" + EscapeCommandData(utf8);
    // The code's text needs no escape.
    AppendCode(tail, code);
    return tail + '\n';
  }
};

class GithubWriter final : public LineWriter<FindingLines<GithubShape>> {
 public:
  using LineWriter::LineWriter;
  void Finish(const LintTotals& totals) override {
    std::string& out = out_.Buffer();
    for (const FileError& error : totals.errors) {
      out += "::error file=" + EscapeCommandProperty(DisplayName(error.file)) +
             ",title=not-checked::" + EscapeCommandData(error.reason) + "\n";
    }
    if (totals.suppressed != 0 || totals.baselined || totals.passedOver != 0) {
      out += "::notice title=summary::" + EscapeCommandData(Summary(totals)) + "\n";
    }
    for (const auto& [file, rule] : totals.fixed) {
      out += "::notice title=fixed-in-baseline::" +
             EscapeCommandData(rule + " in " + file + ": " + FixedSummary(totals)) + "\n";
    }
  }
};

}  // namespace

std::unique_ptr<ReportWriter> NewGithubWriter(ReportOut& out, const ToUtf8& toUtf8,
                                              const ToolInfo&) {
  return std::make_unique<GithubWriter>(out, toUtf8);
}

// `::notice title=ID::SUMMARY` a rule.
std::string GithubRuleList(const ToolInfo&) {
  std::string out;
  for (const Rule& rule : Rules()) {
    out += "::notice title=" + EscapeCommandProperty(rule.id) +
           "::" + EscapeCommandData(rule.summary) + "\n";
  }
  return out;
}

}  // namespace plchook::lint
