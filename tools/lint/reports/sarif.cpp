// sarif: SARIF 2.1.0 as code scanning reads it: every rule described, relative artifact URIs,
// UTF-16 columns.
#include "json_emitter.h"
#include "pragma/rules.h"
#include "report_escapes.h"
#include "report_words.h"
#include "report_writers.h"
#include "written_once.h"

namespace plchook::lint {
namespace {

// {"text": ...}
void Message(JsonEmitter& json, const char* key, std::string_view utf8) {
  json.Object(key).String("text", utf8).Close();
}

// A location of `uriJson` (the artifact's URI, written as JSON), with the region of `at` if any.
void Location(JsonEmitter& json, std::string_view uriJson, const Finding* at) {
  json.Object(nullptr).Object("physicalLocation");
  json.Object("artifactLocation").Written("uri", uriJson).Close();
  if (at != nullptr) {
    json.Object("region")
        .Number("startLine", at->line)
        .Number("startColumn", at->unicodeColumn)
        .Close();
  }
  json.Close().Close();
}

// The log up to the run's tool, with every rule; the run is left open.
void Driver(JsonEmitter& json, const ToolInfo& tool) {
  json.Object(nullptr)
      .String("$schema", "https://json.schemastore.org/sarif-2.1.0.json")
      .String("version", "2.1.0")
      .Array("runs")
      .Object(nullptr)
      .Object("tool")
      .Object("driver")
      .String("name", tool.name);
  if (!tool.version.empty()) json.String("version", tool.version);
  json.Array("rules");
  // A rule's index is its place here: Rules() keeps each rule's place as rules are added.
  for (const Rule& rule : Rules()) {
    json.Object(nullptr).String("id", rule.id).String("name", rule.name);
    Message(json, "shortDescription", rule.summary);
    Message(json, "fullDescription", rule.details);
    Message(json, "help", rule.help);
    json.Object("defaultConfiguration").String("level", "error").Close().Close();
  }
  json.Close().Close();
  if (!tool.dllName.empty()) {
    json.Array("extensions").Object(nullptr).String("name", tool.dllName);
    if (!tool.dllVersion.empty()) json.String("version", tool.dllVersion);
    json.Close().Close();
  }
  json.Close();
}

std::string JsonArtifactUri(std::string_view file) { return JsonString(ArtifactUri(file)); }

// Whether the run succeeded comes before the results: they are kept, compact and without their
// records, until the end.
class SarifWriter final : public ReportWriter {
 public:
  SarifWriter(ReportOut& out, const ToUtf8& toUtf8, const ToolInfo& tool)
      : out_(out), toUtf8_(toUtf8), tool_(tool) {}
  void Add(const LintResult& part) override { held_.Append(part, false); }
  void Finish(const LintTotals& totals) override {
    JsonEmitter json(out_.Buffer());
    Driver(json, tool_);
    json.Array("invocations").Object(nullptr).Bool("executionSuccessful", totals.errors.empty());
    if (!totals.errors.empty() || !totals.fixed.empty()) {
      json.Array("toolExecutionNotifications");
      for (const FileError& error : totals.errors) {
        json.Object(nullptr).String("level", "error");
        Message(json, "message", error.reason);
        json.Array("locations");
        Location(json, JsonArtifactUri(error.file), nullptr);
        json.Close().Close();
      }
      // Fixed entries are no results: the baseline names no place in today's sources.
      for (const auto& [file, rule] : totals.fixed) {
        json.Object(nullptr).String("level", "note");
        Message(json, "message", rule + " in " + file + ": " + FixedSummary(totals));
        json.Close();
      }
      json.Close();
    }
    json.Close().Close();
    json.String("columnKind", "utf16CodeUnits");
    json.Array("results");
    const LintResult& all = held_;
    for (const Finding& f : all.findings) {
      json.Object(nullptr)
          .String("ruleId", Rules()[f.rule].id)
          .Number("ruleIndex", f.rule)
          .String("level", "error");
      Message(json, "message",
              messages_.Get(f.rule, f.code, all.Message(f), [&](std::string_view m, int32_t code) {
                std::string message = toUtf8_(m);
                AppendCode(message, code);
                return message;
              }));
      json.Array("locations");
      Location(json, uris_.Get(all, f), &f);
      json.Close();
      json.Object("properties").Number("code", f.code).Close();
      if (f.suppressed) {
        json.Array("suppressions").Object(nullptr).String("kind", "inSource").Close().Close();
      }
      // The baseline's findings are left out: what is here is not in it.
      if (totals.baselined) json.String("baselineState", "new");
      json.Close();
      out_.Piece();
    }
    json.Close();
    if (totals.baselined || totals.suppressed != 0 || totals.passedOver != 0) {
      json.Object("properties")
          .Number("knownFindings", totals.known)
          .Number("suppressedFindings", totals.suppressed);
      if (totals.passedOver != 0) json.Number("passedOverFiles", totals.passedOver);
      json.Close();
    }
    json.Close().Close().Close().EndDocument();
  }

 private:
  ReportOut& out_;
  const ToUtf8& toUtf8_;
  const ToolInfo& tool_;
  LintResult held_;
  NameCache<NameWriter> uris_{JsonArtifactUri};
  MessageCache messages_;
};

}  // namespace

std::unique_ptr<ReportWriter> NewSarifWriter(ReportOut& out, const ToUtf8& toUtf8,
                                             const ToolInfo& tool) {
  return std::make_unique<SarifWriter>(out, toUtf8, tool);
}

// A run that ran nothing: its tool, with the rules.
std::string SarifRuleList(const ToolInfo& tool) {
  std::string out;
  JsonEmitter json(out);
  Driver(json, tool);
  json.Array("results").Close().Close().Close().Close().EndDocument();
  return out;
}

}  // namespace plchook::lint
