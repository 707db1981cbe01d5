// The formats' table: --format, its error, the help texts and --list-rules are made from it.
#include <cstdlib>
#include <iterator>

#include "help_text.h"
#include "message_line.h"
#include "report_writers.h"

namespace plchook::lint {

// Each format's writer and rule list, from its file in reports/.
std::unique_ptr<ReportWriter> NewTextWriter(ReportOut&, const ToUtf8&, const ToolInfo&);
std::string TextRuleList(const ToolInfo&);
std::unique_ptr<ReportWriter> NewJsonWriter(ReportOut&, const ToUtf8&, const ToolInfo&);
std::string JsonRuleList(const ToolInfo&);
std::unique_ptr<ReportWriter> NewSarifWriter(ReportOut&, const ToUtf8&, const ToolInfo&);
std::string SarifRuleList(const ToolInfo&);
std::unique_ptr<ReportWriter> NewGithubWriter(ReportOut&, const ToUtf8&, const ToolInfo&);
std::string GithubRuleList(const ToolInfo&);
std::unique_ptr<ReportWriter> NewGitlabWriter(ReportOut&, const ToUtf8&, const ToolInfo&);
std::string GitlabRuleList(const ToolInfo&);
std::unique_ptr<ReportWriter> NewJunitWriter(ReportOut&, const ToUtf8&, const ToolInfo&);
std::string JunitRuleList(const ToolInfo&);
std::unique_ptr<ReportWriter> NewCheckstyleWriter(ReportOut&, const ToUtf8&, const ToolInfo&);

namespace {

constexpr std::string_view kDefaultFormat = "text";

// In the order the help and the error list them; each is found by its name.
constexpr ReportFormat kFormats[] = {
    {"text", "FILE:LINE:COL: error: MESSAGE [code N] and a summary", NewTextWriter, TextRuleList,
     false, false, ColumnUnit::kBytes},
    {"json", "one object with a rule id per finding", NewJsonWriter, JsonRuleList, true, false,
     ColumnUnit::kBytes},
    {"sarif", "SARIF 2.1.0 for code scanning", NewSarifWriter, SarifRuleList, false, false,
     ColumnUnit::kUtf16CodeUnits},
    {"github", "workflow commands (::error file=...::...)", NewGithubWriter, GithubRuleList, false,
     false, ColumnUnit::kUtf16CodeUnits},
    {"gitlab", "a GitLab Code Quality report", NewGitlabWriter, GitlabRuleList, false, true,
     ColumnUnit::kNone},
    {"junit", "JUnit XML, a failing test case per finding", NewJunitWriter, JunitRuleList, false,
     false, ColumnUnit::kBytes},
    // Checkstyle XML has no words for a list of rules: its list is the text one.
    {"checkstyle", "Checkstyle XML", NewCheckstyleWriter, TextRuleList, false, false,
     ColumnUnit::kUtf16CodeUnits},
};

constexpr bool Unique(std::size_t i = 0, std::size_t j = 1) {
  if (i == std::size(kFormats)) return true;
  if (j == std::size(kFormats)) return Unique(i + 1, i + 2);
  return kFormats[i].name != kFormats[j].name && Unique(i, j + 1);
}
static_assert(Unique(), "each format has a name of its own");

constexpr std::string_view UnitWords(ColumnUnit unit) {
  switch (unit) {
    case ColumnUnit::kBytes:
      return "bytes from 1";
    case ColumnUnit::kUtf16CodeUnits:
      return "UTF-16 code units";
    case ColumnUnit::kNone:
      break;
  }
  return "none";
}

// "a", "a and b", "a, b and c"
std::string Listed(const std::vector<std::string_view>& names, std::string_view last) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? last : ", ";
    out += names[i];
  }
  return out;
}

}  // namespace

FormatList Formats() { return {std::begin(kFormats), std::end(kFormats)}; }

const ReportFormat* FindFormat(std::string_view name) {
  for (const ReportFormat& format : kFormats) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

const ReportFormat& FormatNamed(std::string_view name) {
  const ReportFormat* format = FindFormat(name);
  if (format == nullptr) std::abort();  // a name in the program's own code, not the user's
  return *format;
}

const ReportFormat& DefaultFormat() { return FormatNamed(kDefaultFormat); }

std::string FormatNames(bool markDefault) {
  std::vector<std::string> names;
  for (const ReportFormat& format : kFormats) {
    names.emplace_back(format.name);
    if (markDefault && format.name == kDefaultFormat) names.back() += " (default)";
  }
  return Listed(std::vector<std::string_view>(names.begin(), names.end()), " or ");
}

std::string FormatDescriptions(std::size_t column, std::size_t width) {
  std::string paragraph;
  for (const ReportFormat& format : kFormats) {
    if (!paragraph.empty()) paragraph += "; ";
    paragraph += std::string(format.name) + (format.name == kDefaultFormat ? " (default): " : ": ");
    paragraph += format.description;
  }
  // Filled word by word: a new format flows into the lines there are.
  return FillLines(paragraph, column, width);
}

std::string ColumnUnits() {
  std::vector<std::string> groups;
  for (const ColumnUnit unit :
       {ColumnUnit::kBytes, ColumnUnit::kUtf16CodeUnits, ColumnUnit::kNone}) {
    std::vector<std::string_view> names;
    for (const ReportFormat& format : kFormats) {
      if (format.columns == unit) names.push_back(format.name);
    }
    if (!names.empty())
      groups.push_back(std::string(UnitWords(unit)) + " in " + Listed(names, " and "));
  }
  return Listed(std::vector<std::string_view>(groups.begin(), groups.end()), ", ");
}

std::string ParseReportRequest(std::string_view value, ReportRequest& request) {
  const std::size_t equals = value.find('=');
  const std::string_view name = value.substr(0, equals);
  if (equals == std::string_view::npos || equals + 1 == value.size()) {
    return "--report is FORMAT=FILE (- for standard output), not '" + ShownValue(value) + "'";
  }
  request.format = FindFormat(name);
  if (request.format == nullptr) {
    return "--report: the format is " + FormatNames(false) + ", not '" + ShownValue(name) + "'";
  }
  request.file = std::string(value.substr(equals + 1));
  return {};
}

std::string WriteReport(const ReportFormat& format, const LintResult& result, const ToUtf8& toUtf8,
                        const ToolInfo& tool) {
  std::string report;
  ReportOut out([&](std::string_view piece) {
    report += piece;
    return true;
  });
  const std::unique_ptr<ReportWriter> writer = format.make(out, toUtf8, tool);
  writer->Add(result);
  LintTotals totals;
  totals.Count(result);
  writer->Finish(totals);
  out.Flush();
  return report;
}

std::string WriteReport(std::string_view format, const LintResult& result, const ToUtf8& toUtf8,
                        const ToolInfo& tool) {
  return WriteReport(FormatNamed(format), result, toUtf8, tool);
}

}  // namespace plchook::lint
