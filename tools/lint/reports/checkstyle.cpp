// checkstyle: Checkstyle XML as code-review tools and CI servers read a linter's warnings: a file
// element for each file checked, an error element for each finding in it.
#include "pragma/rules.h"
#include "report_escapes.h"
#include "report_words.h"
#include "report_writers.h"
#include "written_once.h"

namespace plchook::lint {
namespace {

// Written as the parts come: a file's parts come one after another.
class CheckstyleWriter final : public ReportWriter {
 public:
  CheckstyleWriter(ReportOut& out, const ToUtf8& toUtf8) : out_(out), toUtf8_(toUtf8) {
    out_.Buffer() += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<checkstyle version=\"4.3\">\n";
  }
  void Add(const LintResult& part) override {
    std::string& out = out_.Buffer();
    // A part without findings still names its file, which was checked; its findings come in
    // the order of its names.
    std::size_t next = 0;
    for (std::size_t file = 0; file < part.names.size(); ++file) {
      if (file > 0 || !isOpen_ || part.names[file] != open_) Open(part.names[file]);
      for (; next < part.findings.size() && part.findings[next].file == file; ++next) {
        const Finding& f = part.findings[next];
        if (f.suppressed) continue;
        out += "    <error line=\"";
        out += std::to_string(f.line);
        out += "\" column=\"";
        out += std::to_string(f.unicodeColumn);
        out += "\" severity=\"error\" message=\"";
        out +=
            messages_.Get(f.rule, f.code, part.Message(f), [&](std::string_view m, int32_t code) {
              std::string text = EscapeControls(toUtf8_(m));
              AppendCode(text, code);
              return XmlEscaped(text);
            });
        // Rule ids are lower-case letters and dashes, which XML needs no escape for.
        out += "\" source=\"";
        out += Rules()[f.rule].id;
        out += "\"/>\n";
        out_.Piece();
      }
    }
  }
  void Finish(const LintTotals& totals) override {
    for (const FileError& error : totals.errors) {
      Open(error.file);
      std::string& out = out_.Buffer();
      out += "    <error line=\"1\" severity=\"error\"";
      AppendXmlAttribute(out, "message", error.reason);
      out += " source=\"not-checked\"/>\n";
    }
    if (isOpen_) out_.Buffer() += "  </file>\n";
    out_.Buffer() += "</checkstyle>\n";
  }

 private:
  void Open(const std::string& file) {
    std::string& out = out_.Buffer();
    if (isOpen_) out += "  </file>\n";
    out += "  <file";
    AppendXmlAttribute(out, "name", DisplayName(file));
    out += ">\n";
    open_ = file;
    isOpen_ = true;
  }

  ReportOut& out_;
  const ToUtf8& toUtf8_;
  std::string open_;  // the file whose element is open
  bool isOpen_ = false;
  MessageCache messages_;
};

}  // namespace

std::unique_ptr<ReportWriter> NewCheckstyleWriter(ReportOut& out, const ToUtf8& toUtf8,
                                                  const ToolInfo&) {
  return std::make_unique<CheckstyleWriter>(out, toUtf8);
}

}  // namespace plchook::lint
