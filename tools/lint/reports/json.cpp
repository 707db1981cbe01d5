// json: one object, the run's counts first, then the findings a line each and the errors.
#include "json_emitter.h"
#include "pragma/rules.h"
#include "report_escapes.h"
#include "report_words.h"
#include "report_writers.h"
#include "written_once.h"

namespace plchook::lint {
namespace {

using Layout = JsonEmitter::Layout;

// Has the shape of NameWriter, so that the name cache can hold it as a plain function pointer.
// What it returns is finished JSON, for Written and not for String.
std::string JsonDisplayName(std::string_view file) { return JsonString(DisplayName(file)); }

// Its counts come first: the findings are kept, compact, until the end.
class JsonWriter final : public ReportWriter {
 public:
  JsonWriter(ReportOut& out, const ToUtf8& toUtf8) : out_(out), toUtf8_(toUtf8) {}
  // Kept with the records, since Finish writes one for each finding.
  void Add(const LintResult& part) override { held_.Append(part); }
  void Finish(const LintTotals& totals) override {
    JsonEmitter json(out_.Buffer());
    json.Object(nullptr, Layout::kOneLine)
        .Number("files", totals.files)
        .Number("pragmas", totals.pragmas);
    if (totals.suppressed != 0) json.Number("suppressed", totals.suppressed);
    if (totals.passedOver != 0) json.Number("passedOver", totals.passedOver);
    // Without a baseline both keys are missing; with one of which nothing is fixed, `fixed` is
    // still written, as an empty array.
    if (totals.baselined) {
      json.Number("known", totals.known).Array("fixed", Layout::kOneLine);
      for (const auto& [file, rule] : totals.fixed) {
        json.Object(nullptr, Layout::kOneLine).String("file", file).String("rule", rule).Close();
      }
      json.Close();
    }
    json.Array("findings");
    const LintResult& all = held_;
    for (const Finding& f : all.findings) {
      if (f.suppressed) continue;
      // Name and message come from their caches already written as JSON: String would escape them
      // a second time. The code has a key of its own, so the message cache is asked with 0 and
      // keeps its text when only the code differs.
      json.Object(nullptr, Layout::kOneLine)
          .Written("file", names_.Get(all, f))
          .Number("line", f.line)
          .Number("column", f.column)
          .Number("code", f.code)
          .String("rule", Rules()[f.rule].id)
          .Written("message", messages_.Get(f.rule, 0, all.Message(f),
                                            [&](std::string_view m, std::int32_t) {
                                              return JsonString(toUtf8_(m));
                                            }))
          .String("record", toUtf8_(all.Record(f)))
          .Close();
      // The emitter goes on writing to the buffer it was given at the top, so that string must
      // stay the same one from piece to piece.
      out_.Piece();
    }
    json.Close().Array("errors");
    for (const FileError& error : totals.errors) {
      json.Object(nullptr, Layout::kOneLine)
          .String("file", DisplayName(error.file))
          .String("message", error.reason)
          .Close();
    }
    json.Close().Close().EndDocument();
  }

 private:
  ReportOut& out_;
  const ToUtf8& toUtf8_;
  LintResult held_;
  // Remembers the last part and file asked for. held_ is the only part here, so no Reset is
  // needed.
  NameCache<NameWriter> names_{JsonDisplayName};
  MessageCache messages_;
};

}  // namespace

std::unique_ptr<ReportWriter> NewJsonWriter(ReportOut& out, const ToUtf8& toUtf8, const ToolInfo&) {
  return std::make_unique<JsonWriter>(out, toUtf8);
}

// An array of {"id", "summary"}, a rule a line.
std::string JsonRuleList(const ToolInfo&) { return JsonRuleArray("id", "summary"); }

}  // namespace plchook::lint
