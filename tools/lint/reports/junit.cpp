// junit: JUnit XML as CI servers read test results: a test suite a file, a failing test case a
// finding (a passing one for a file without), an erring one for a file not checked.
#include "pragma/rules.h"
#include "report_escapes.h"
#include "report_words.h"
#include "report_writers.h"
#include "written_once.h"

namespace plchook::lint {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The name of the suites' whole: the program's, when it gave one.
std::string ToolName(const ToolInfo& tool) {
  return tool.name.empty() ? "plchook-lint" : tool.name;
}

void Counts(std::string& out, std::size_t tests, std::size_t failures, std::size_t errors) {
  AppendXmlAttribute(out, "tests", std::to_string(tests));
  AppendXmlAttribute(out, "failures", std::to_string(failures));
  AppendXmlAttribute(out, "errors", std::to_string(errors));
}

// A suite holds its counts: the findings are kept, compact, until the end.
class JunitWriter final : public ReportWriter {
 public:
  JunitWriter(ReportOut& out, const ToUtf8& toUtf8, const ToolInfo& tool)
      : out_(out), toUtf8_(toUtf8), tool_(ToolName(tool)) {}
  void Add(const LintResult& part) override { held_.Append(part, false); }
  void Finish(const LintTotals& totals) override {
    const LintResult& all = held_;
    // How many findings each file has, in the order of the run.
    std::vector<std::size_t> failures(all.names.size());
    for (const Finding& f : all.findings) failures[f.file] += f.suppressed ? 0 : 1;
    std::size_t tests = totals.errors.size();
    for (const std::size_t n : failures) tests += n == 0 ? 1 : n;
    std::string& out = out_.Buffer();
    out += kDeclaration;
    out += "<testsuites";
    AppendXmlAttribute(out, "name", tool_);
    Counts(out, tests, totals.findings, totals.errors.size());
    out += ">\n";
    std::size_t next = 0;
    for (std::size_t file = 0; file < all.names.size(); ++file) {
      const std::string name = DisplayName(all.names[file]);
      const std::string escapedName = XmlEscaped(name);
      Suite(out, name, failures[file] == 0 ? 1 : failures[file], failures[file], 0);
      if (failures[file] == 0) Case(out, "lint", name, true);
      for (; next < all.findings.size() && all.findings[next].file == file; ++next) {
        const Finding& f = all.findings[next];
        if (f.suppressed) continue;
        // Rule ids are lower-case letters and dashes, which XML needs no escape for.
        const std::string_view rule = Rules()[f.rule].id;
        std::string place = std::to_string(f.line);
        place += ':';
        place += std::to_string(f.column);
        const std::string& message =
            messages_.Get(f.rule, f.code, all.Message(f), [&](std::string_view m, int32_t code) {
              std::string text = EscapeControls(toUtf8_(m));
              AppendCode(text, code);
              return XmlEscaped(text);
            });
        out += "    <testcase name=\"";
        out += rule;
        out += " at ";
        out += place;
        out += "\" classname=\"";
        out += escapedName;
        out += "\">\n      <failure type=\"";
        out += rule;
        out += "\" message=\"";
        out += message;
        out += "\">";
        out += escapedName;
        out += ':';
        out += place;
        out += ": ";
        out += message;
        out += "</failure>\n    </testcase>\n";
        out_.Piece();
      }
      out += "  </testsuite>\n";
    }
    for (const FileError& error : totals.errors) {
      const std::string name = DisplayName(error.file);
      Suite(out, name, 1, 0, 1);
      Case(out, "not-checked", name, false);
      out += "      <error";
      AppendXmlAttribute(out, "type", "not-checked");
      AppendXmlAttribute(out, "message", error.reason);
      out += "/>\n    </testcase>\n  </testsuite>\n";
    }
    out += "</testsuites>\n";
  }

 private:
  static void Suite(std::string& out, std::string_view name, std::size_t tests,
                    std::size_t failures, std::size_t errors) {
    out += "  <testsuite";
    AppendXmlAttribute(out, "name", name);
    Counts(out, tests, failures, errors);
    out += ">\n";
  }
  // A test case, closed at once when it passed.
  static void Case(std::string& out, std::string_view name, std::string_view file, bool passed) {
    out += "    <testcase";
    AppendXmlAttribute(out, "name", name);
    AppendXmlAttribute(out, "classname", file);
    out += passed ? "/>\n" : ">\n";
  }

  ReportOut& out_;
  const ToUtf8& toUtf8_;
  std::string tool_;
  LintResult held_;
  MessageCache messages_;
};

}  // namespace

std::unique_ptr<ReportWriter> NewJunitWriter(ReportOut& out, const ToUtf8& toUtf8,
                                             const ToolInfo& tool) {
  return std::make_unique<JunitWriter>(out, toUtf8, tool);
}

// A suite of passing test cases, one a rule: `ID: SUMMARY`.
std::string JunitRuleList(const ToolInfo& tool) {
  std::string out(kDeclaration);
  out += "<testsuites";
  AppendXmlAttribute(out, "name", ToolName(tool));
  Counts(out, Rules().size(), 0, 0);
  out += ">\n  <testsuite name=\"rules\"";
  Counts(out, Rules().size(), 0, 0);
  out += ">\n";
  for (const Rule& rule : Rules()) {
    out += "    <testcase";
    AppendXmlAttribute(out, "name", std::string(rule.id) + ": " + std::string(rule.summary));
    AppendXmlAttribute(out, "classname", "rules");
    out += "/>\n";
  }
  out += "  </testsuite>\n</testsuites>\n";
  return out;
}

}  // namespace plchook::lint
