/*
 * Turns lint findings into text, JSON, SARIF or workflow commands. A format's `make` builds a
 * writer over a ReportOut, Add takes the findings part by part, and Finish, called after the last
 * Add, writes what needs the totals. The line formats write each finding as it is added, while
 * JSON and SARIF hold the findings back until Finish. Converted messages and file names are cached
 * on the way, since neighbouring findings tend to share them. The escaping functions at the end
 * decide what may reach each format, so text from sources and file names passes through one of
 * them first.
 */
#include "report_writers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "pragma/rules.h"
#include "utf8.h"

namespace plchook::lint {
namespace {

std::string Summary(const LintTotals& totals) {
  std::string out = std::to_string(totals.findings) + " finding(s) in " +
                    std::to_string(totals.pragmas) + " pragma(s) of " +
                    std::to_string(totals.files) + " file(s)";
  if (totals.suppressed != 0) out += "; " + std::to_string(totals.suppressed) + " suppressed";
  // The known count is told even when it is 0, so a reader sees that a baseline was used, while
  // suppressed findings are named only when there are some.
  if (totals.baselined) out += "; " + std::to_string(totals.known) + " known (in the baseline)";
  if (!totals.errors.empty()) {
    out += "; " + std::to_string(totals.errors.size()) + " file(s) could not be checked";
  }
  return out;
}

std::string FixedSummary(const LintTotals& totals) {
  return std::to_string(totals.fixed.size()) +
         " baselined finding(s) are fixed; write the baseline again to drop them";
}

void AppendNumber(std::string& out, long long value) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room and its error is not checked.
  char digits[24];
  const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
  out.append(digits, written.ptr);
}

void AppendCode(std::string& out, int32_t code) {
  out += " [code ";
  AppendNumber(out, code);
  out += ']';
}

// What a report writes of each message and code, made once a rule: the findings of one rule
// mostly say one text (their rule's own) with one code.
class MessageCache {
 public:
  // Holds one text a rule: a rule whose messages or codes alternate is converted again at each
  // change. `convert` may depend only on the rule, the message and the code, as nothing else is
  // compared. The reference is good until the next call, which may overwrite the entry or move all
  // of them by the resize.
  template <class Convert>
  const std::string& Get(std::size_t rule, int32_t code, std::string_view message,
                         Convert convert) {
    if (rule >= entries_.size()) entries_.resize(rule + 1);
    Entry& entry = entries_[rule];
    if (!entry.valid || entry.code != code || entry.source != message) {
      // A copy, not the view: the entry is compared with messages of later parts, when the part
      // this view points into may be gone.
      entry.source.assign(message);
      entry.code = code;
      entry.converted = convert(message, code);
      entry.valid = true;
    }
    return entry.converted;
  }

 private:
  struct Entry {
    bool valid = false;
    int32_t code = 0;
    std::string source, converted;
  };
  std::vector<Entry> entries_;
};

// A finding's line with one check of room: the writers' inner loop. Numbers are at most 20
// digits, and what does not fit the line is appended piece by piece.
class LineOut {
 public:
  void Text(std::string_view text) {
    // `used_` is at most kRoom, so the subtraction cannot wrap. With 500 bytes used, a text of 20
    // does not fit the 12 left: the 500 go to `spilled_` first, then the text, which keeps the
    // order. Later short texts gather in `line_` again.
    if (text.size() <= kRoom - used_) {
      std::memcpy(line_ + used_, text.data(), text.size());
      used_ += text.size();
    } else {
      Spill();
      spilled_.append(text);
    }
  }
  void Number(unsigned long long value) {
    // The largest 64-bit value, 18446744073709551615, has exactly 20 digits; no terminator is
    // written, so the length comes from to_chars.
    char digits[20];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    Text(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
  }
  // Ends the line and leaves the object empty for the next one. After a spill, `line_` holds only
  // the end of the line, so it must join `spilled_` before that is written. Clearing `spilled_` is
  // also what brings the next line back to the short way.
  void AppendTo(std::string& out) {
    if (spilled_.empty()) {
      out.append(line_, used_);
    } else {
      Spill();
      out += spilled_;
      spilled_.clear();
    }
    used_ = 0;
  }

 private:
  static constexpr std::size_t kRoom = 512;
  void Spill() {
    spilled_.append(line_, used_);
    used_ = 0;
  }
  char line_[kRoom];
  std::size_t used_ = 0;
  std::string spilled_;
};

// One written form of each file's name, made when its first finding is written.
template <class Make>
class NameCache {
 public:
  explicit NameCache(Make make) : make_(make) {}
  const std::string& Get(const LintResult& part, const Finding& f) {
    // The key is the part's address with the file's index in it, as an index alone means another
    // file in another part.
    if (part_ != &part || file_ != f.file) {
      part_ = &part;
      file_ = f.file;
      written_ = make_(part.File(f));
    }
    return written_;
  }
  // Needed once a part is done with: the next part may lie at the same address, and its file of
  // the same index would get the old name.
  void Reset() { part_ = nullptr; }

 private:
  Make make_;
  const LintResult* part_ = nullptr;
  std::uint32_t file_ = 0;
  std::string written_;
};

// A small writer for SARIF's nested objects: keys in the order given, two-space indent.
class JsonOut {
 public:
  explicit JsonOut(std::string& out) : out_(out) {}
  // A null `key` is for the root and for array elements, which have no name. Each Open needs a
  // Close with the matching bracket, which is not checked here.
  JsonOut& Open(const char* key, char bracket) {
    Key(key);
    out_ += bracket;
    first_ = true;
    ++depth_;
    return *this;
  }
  JsonOut& Close(char bracket) {
    --depth_;
    // An empty object or array closes on its own line, as in `"results": []`.
    if (!first_) NewLine();
    out_ += bracket;
    // The container just closed is itself a member of the one around it, so whatever follows needs
    // a comma. That is why one flag serves every depth.
    first_ = false;
    return *this;
  }
  JsonOut& String(const char* key, std::string_view utf8) {
    Key(key);
    AppendJsonString(out_, utf8);
    return *this;
  }
  // A string already written as JSON.
  JsonOut& Literal(const char* key, std::string_view json) {
    Key(key);
    out_ += json;
    return *this;
  }
  JsonOut& Number(const char* key, long long value) {
    Key(key);
    AppendNumber(out_, value);
    return *this;
  }
  JsonOut& Bool(const char* key, bool value) {
    Key(key);
    out_ += value ? "true" : "false";
    return *this;
  }
  // {"text": ...}
  JsonOut& Message(const char* key, std::string_view utf8) {
    return Open(key, '{').String("text", utf8).Close('}');
  }
  void End() { out_ += '\n'; }

 private:
  void Key(const char* key) {
    // The root value gets neither comma nor line break before it, so the output starts with its
    // bracket.
    if (depth_ > 0) {
      if (!first_) out_ += ',';
      NewLine();
    }
    first_ = false;
    if (key != nullptr) {
      // The keys are this writer's own words, none with a byte to escape.
      out_ += '"';
      out_ += key;
      out_ += "\": ";
    }
  }
  void NewLine() {
    // The usual depths are cut from this constant: depth 2 has width 5, the line break and four
    // spaces. Deeper levels are filled in by the branch below.
    static constexpr std::string_view kIndent = "\n                                        ";
    const std::size_t width = 1 + 2 * static_cast<std::size_t>(depth_);
    if (width <= kIndent.size()) {
      out_ += kIndent.substr(0, width);
    } else {
      out_ += '\n';
      out_.append(width - 1, ' ');
    }
  }
  std::string& out_;
  bool first_ = true;
  int depth_ = 0;
};

// `uriJson` is already quoted and escaped, as JsonArtifactUri returns it, so it goes out as a
// literal. `at` is null for a file that could not be checked: the location then names the file
// without a region.
void Location(JsonOut& json, std::string_view uriJson, const Finding* at) {
  json.Open(nullptr, '{').Open("physicalLocation", '{');
  json.Open("artifactLocation", '{').Literal("uri", uriJson).Close('}');
  if (at != nullptr) {
    json.Open("region", '{')
        .Number("startLine", static_cast<long long>(at->line))
        .Number("startColumn", static_cast<long long>(at->unicodeColumn))
        .Close('}');
  }
  json.Close('}').Close('}');
}

// The log up to the run's tool, with every rule; the run is left open.
void Driver(JsonOut& json, const ToolInfo& tool) {
  // The root object, the `runs` array and the run object stay open here; a caller ends them with
  // `}`, `]` and `}` after adding its own members to the run.
  json.Open(nullptr, '{')
      .String("$schema", "https://json.schemastore.org/sarif-2.1.0.json")
      .String("version", "2.1.0")
      .Open("runs", '[')
      .Open(nullptr, '{')
      .Open("tool", '{')
      .Open("driver", '{')
      .String("name", tool.name);
  if (!tool.version.empty()) json.String("version", tool.version);
  json.Open("rules", '[');
  // The order matters: results refer to a rule by its index into Rules() as well as by its id, so
  // this array must not be sorted or filtered.
  for (const Rule& rule : Rules()) {
    json.Open(nullptr, '{')
        .String("id", rule.id)
        .String("name", rule.name)
        .Message("shortDescription", rule.summary)
        .Message("fullDescription", rule.details)
        .Message("help", rule.help)
        .Open("defaultConfiguration", '{')
        .String("level", "error")
        .Close('}')
        .Close('}');
  }
  json.Close(']').Close('}');
  if (!tool.dllName.empty()) {
    json.Open("extensions", '[').Open(nullptr, '{').String("name", tool.dllName);
    if (!tool.dllVersion.empty()) json.String("version", tool.dllVersion);
    json.Close('}').Close(']');
  }
  json.Close('}');
}

std::string JsonDisplayName(std::string_view file) { return JsonString(DisplayName(file)); }
std::string JsonArtifactUri(std::string_view file) { return JsonString(ArtifactUri(file)); }

// A part's lines into `out`, whose room is made once, from the first line's length: a large part
// would otherwise be copied as it grows.
template <class Lines>
void WriteWhole(Lines& lines, const LintResult& part, std::string& out) {
  // What `out` held before is kept, and its length must not count as part of the first line.
  const std::size_t before = out.size();
  bool first = true;
  lines.Write(part, out, [&] {
    if (!first) return;
    first = false;
    // The callback runs after each written line, so at the first one the growth is that line's
    // length. A line of 80 bytes and 1000 findings reserve 80 * 1000 * 9 / 8 = 90000 bytes beyond
    // `before`, an eighth more for longer lines. It is only an estimate: longer output still grows
    // the string.
    out.reserve(before + (out.size() - before) * part.findings.size() * 9 / 8);
  });
}

// A format that writes each part's findings as they come, a line each: `Lines` writes them,
// and one on each thread can write parts at once.
template <class Lines>
class LineWriter : public ReportWriter {
 public:
  LineWriter(ReportOut& out, const ToUtf8& toUtf8) : out_(out), toUtf8_(toUtf8), lines_(toUtf8) {}
  void Add(const LintResult& part) override {
    // Piece() runs after each finished line, so output can leave between findings and never in the
    // middle of one.
    lines_.Write(part, out_.Buffer(), [&] { out_.Piece(); });
  }
  // Each part writer has caches and a line buffer of its own and shares only `toUtf8_`, which must
  // therefore bear calls from several threads and outlive the writers.
  std::unique_ptr<PartWriter> NewPartWriter() const override {
    return std::make_unique<Lines>(toUtf8_);
  }
  // Takes what a part writer produced. The text goes out in the order of these calls, so the
  // caller must make them in the order of the parts.
  void AddWritten(std::string_view written) override { out_.Write(written); }

 protected:
  ReportOut& out_;
  const ToUtf8& toUtf8_;

 private:
  Lines lines_;
};

// A line a finding, each `Shape`'s: its beginning, the file's name as it writes it, the line and
// column after texts of its own, and a tail made once a rule and message.
template <class Shape>
class FindingLines final : public PartWriter {
 public:
  explicit FindingLines(const ToUtf8& toUtf8) : toUtf8_(toUtf8) {}
  void Write(const LintResult& part, std::string& out) override { WriteWhole(*this, part, out); }
  template <class Piece>
  void Write(const LintResult& part, std::string& out, Piece piece) {
    for (const Finding& f : part.findings) {
      // Suppressed findings get no line in these formats; Finish tells their number.
      if (f.suppressed) continue;
      line_.Text(Shape::kBegin);
      line_.Text(names_.Get(part, f));
      line_.Text(Shape::kBeforeLine);
      line_.Number(f.line);
      line_.Text(Shape::kBeforeColumn);
      line_.Number(Shape::Column(f));
      // The tail holds everything after the column, line end included, so a repeated message costs
      // one copy. File, line and column differ from finding to finding and must stay out of it.
      line_.Text(messages_.Get(
          f.rule, f.code, part.Message(f),
          [&](std::string_view m, int32_t code) { return Shape::Tail(f.rule, toUtf8_(m), code); }));
      line_.AppendTo(out);
      piece();
    }
    names_.Reset();
  }

 private:
  const ToUtf8& toUtf8_;
  NameCache<std::string (*)(std::string_view)> names_{Shape::Name};
  MessageCache messages_;
  LineOut line_;
};

// FILE:LINE:COL: error: MESSAGE [code N]
struct TextShape {
  static constexpr std::string_view kBegin = "", kBeforeLine = ":", kBeforeColumn = ":";
  static std::string Name(std::string_view file) { return DisplayName(file); }
  static std::size_t Column(const Finding& f) { return f.column; }
  static std::string Tail(std::size_t, std::string_view utf8, int32_t code) {
    // Printable turns a line break in a message into `\n` as two characters, which keeps each
    // finding on one line.
    std::string tail = ": error: " + Printable(utf8);
    AppendCode(tail, code);
    return tail + '\n';
  }
};
using TextLines = FindingLines<TextShape>;

// ::error file=F,line=L,col=C,title=RULE::MESSAGE [code N]
struct GithubShape {
  static constexpr std::string_view kBegin = "::error file=", kBeforeLine = ",line=",
                                    kBeforeColumn = ",col=";
  static std::string Name(std::string_view file) {
    return EscapeCommandProperty(DisplayName(file));
  }
  static std::size_t Column(const Finding& f) { return f.unicodeColumn; }
  static std::string Tail(std::size_t rule, std::string_view utf8, int32_t code) {
    std::string tail =
        ",title=" + EscapeCommandProperty(Rules()[rule].id) + "::" + EscapeCommandData(utf8);
    // The code's text needs no escape.
    AppendCode(tail, code);
    return tail + '\n';
  }
};
using GithubLines = FindingLines<GithubShape>;

class TextWriter final : public LineWriter<TextLines> {
 public:
  using LineWriter::LineWriter;
  void Finish(const LintTotals& totals) override {
    std::string& out = out_.Buffer();
    out += Summary(totals) + "\n";
    // Without fixed entries the summary is the last line.
    if (totals.fixed.empty()) return;
    out += FixedSummary(totals) + ":\n";
    for (const auto& [file, rule] : totals.fixed)
      out += "  " + Printable(file + ": " + rule) + "\n";
  }
};

class GithubWriter final : public LineWriter<GithubLines> {
 public:
  using LineWriter::LineWriter;
  void Finish(const LintTotals& totals) override {
    std::string& out = out_.Buffer();
    // Findings are already out by now; files that could not be checked become errors of their own,
    // without a line or column as there is none to name.
    for (const FileError& error : totals.errors) {
      out += "::error file=" + EscapeCommandProperty(DisplayName(error.file)) +
             ",title=not-checked::" + EscapeCommandData(error.reason) + "\n";
    }
    // A plain run gets no summary notice: it appears only when there are counts that the error
    // commands above do not show.
    if (totals.suppressed != 0 || totals.baselined) {
      out += "::notice title=summary::" + EscapeCommandData(Summary(totals)) + "\n";
    }
    for (const auto& [file, rule] : totals.fixed) {
      out += "::notice title=fixed-in-baseline::" +
             EscapeCommandData(rule + " in " + file + ": " + FixedSummary(totals)) + "\n";
    }
  }
};

// Its counts come first: the findings are kept, compact, until the end.
class JsonWriter final : public ReportWriter {
 public:
  JsonWriter(ReportOut& out, const ToUtf8& toUtf8) : out_(out), toUtf8_(toUtf8) {}
  // Append must take over all that Finish reads, messages and records included, as the part is not
  // looked at again.
  void Add(const LintResult& part) override { held_.Append(part); }
  void Finish(const LintTotals& totals) override {
    std::string& out = out_.Buffer();
    out += "{\"files\": ";
    AppendNumber(out, static_cast<long long>(totals.files));
    out += ", \"pragmas\": ";
    AppendNumber(out, static_cast<long long>(totals.pragmas));
    if (totals.suppressed != 0) {
      out += ", \"suppressed\": ";
      AppendNumber(out, static_cast<long long>(totals.suppressed));
    }
    // `known` and `fixed` are present whenever a baseline took part, even as 0 and `[]`, so a
    // reader can tell that from a run without one.
    if (totals.baselined) {
      out += ", \"known\": ";
      AppendNumber(out, static_cast<long long>(totals.known));
      out += ", \"fixed\": [";
      for (std::size_t i = 0; i < totals.fixed.size(); ++i) {
        out += i == 0 ? "{\"file\": " : ", {\"file\": ";
        AppendJsonString(out, totals.fixed[i].first);
        out += ", \"rule\": ";
        AppendJsonString(out, totals.fixed[i].second);
        out += '}';
      }
      out += ']';
    }
    out += ", \"findings\": [";
    const LintResult& all = held_;
    bool first = true;
    for (const Finding& f : all.findings) {
      // `first` is cleared only after this check, so a suppressed finding at the start leaves no
      // stray comma.
      if (f.suppressed) continue;
      out += first ? "\n  " : ",\n  ";
      first = false;
      out += "{\"file\": ";
      out += names_.Get(all, f);
      out += ", \"line\": ";
      AppendNumber(out, static_cast<long long>(f.line));
      out += ", \"column\": ";
      AppendNumber(out, static_cast<long long>(f.column));
      out += ", \"code\": ";
      AppendNumber(out, f.code);
      out += ", \"rule\": ";
      AppendJsonString(out, Rules()[f.rule].id);
      out += ", \"message\": ";
      // The code is passed as 0 because the text does not contain it: findings of one rule with
      // different codes then still share the cached string.
      out += messages_.Get(f.rule, 0, all.Message(f),
                           [&](std::string_view m, int32_t) { return JsonString(toUtf8_(m)); });
      out += ", \"record\": ";
      AppendJsonString(out, toUtf8_(all.Record(f)));
      out += '}';
      out_.Piece();
    }
    // `first` is still true when no finding was written, and the array then closes on the same
    // line as `[]`.
    out += first ? "], \"errors\": [" : "\n], \"errors\": [";
    for (std::size_t i = 0; i < totals.errors.size(); ++i) {
      out += i == 0 ? "\n  " : ",\n  ";
      out += "{\"file\": " + JsonString(DisplayName(totals.errors[i].file)) +
             ", \"message\": " + JsonString(totals.errors[i].reason) + "}";
    }
    out += totals.errors.empty() ? "]}\n" : "\n]}\n";
  }

 private:
  ReportOut& out_;
  const ToUtf8& toUtf8_;
  LintResult held_;
  NameCache<std::string (*)(std::string_view)> names_{JsonDisplayName};
  MessageCache messages_;
};

// Whether the run succeeded comes before the results: they are kept, compact and without their
// records, until the end.
class SarifWriter final : public ReportWriter {
 public:
  SarifWriter(ReportOut& out, const ToUtf8& toUtf8, const ToolInfo& tool)
      : out_(out), toUtf8_(toUtf8), tool_(tool) {}
  void Add(const LintResult& part) override { held_.Append(part, false); }
  void Finish(const LintTotals& totals) override {
    // `json` keeps a reference to the buffer up to End(), across the Piece() calls in the loop
    // below, so the buffer must remain the same string object when a piece is sent.
    JsonOut json(out_.Buffer());
    Driver(json, tool_);
    json.Open("invocations", '[')
        .Open(nullptr, '{')
        .Bool("executionSuccessful", totals.errors.empty());
    // The member is left out altogether when there is nothing to notify. Errors and fixed entries
    // share one array, so it opens if either exists.
    if (!totals.errors.empty() || !totals.fixed.empty()) {
      json.Open("toolExecutionNotifications", '[');
      for (const FileError& error : totals.errors) {
        json.Open(nullptr, '{').String("level", "error").Message("message", error.reason);
        json.Open("locations", '[');
        Location(json, JsonArtifactUri(error.file), nullptr);
        json.Close(']').Close('}');
      }
      // Fixed entries are no results: the baseline names no place in today's sources.
      for (const auto& [file, rule] : totals.fixed) {
        json.Open(nullptr, '{')
            .String("level", "note")
            .Message("message", rule + " in " + file + ": " + FixedSummary(totals))
            .Close('}');
      }
      json.Close(']');
    }
    json.Close('}').Close(']');
    json.String("columnKind", "utf16CodeUnits");
    json.Open("results", '[');
    const LintResult& all = held_;
    // Unlike the other formats, this one also writes suppressed findings, marked further down, so
    // they stay visible to the tool that reads the log.
    for (const Finding& f : all.findings) {
      json.Open(nullptr, '{')
          .String("ruleId", Rules()[f.rule].id)
          .Number("ruleIndex", static_cast<long long>(f.rule))
          .String("level", "error");
      // The code is part of the cached text here, so it is passed as the real one: with another
      // code the message must be made again.
      json.Message("message", messages_.Get(f.rule, f.code, all.Message(f),
                                            [&](std::string_view m, int32_t code) {
                                              std::string message = toUtf8_(m);
                                              AppendCode(message, code);
                                              return message;
                                            }));
      json.Open("locations", '[');
      Location(json, uris_.Get(all, f), &f);
      json.Close(']');
      json.Open("properties", '{').Number("code", f.code).Close('}');
      if (f.suppressed) {
        json.Open("suppressions", '[').Open(nullptr, '{').String("kind", "inSource").Close('}');
        json.Close(']');
      }
      // The baseline's findings are left out: what is here is not in it.
      if (totals.baselined) json.String("baselineState", "new");
      json.Close('}');
      out_.Piece();
    }
    json.Close(']');
    if (totals.baselined || totals.suppressed != 0) {
      json.Open("properties", '{')
          .Number("knownFindings", static_cast<long long>(totals.known))
          .Number("suppressedFindings", static_cast<long long>(totals.suppressed))
          .Close('}');
    }
    // Ends the run, the `runs` array and the root, which Driver left open.
    json.Close('}').Close(']').Close('}');
    json.End();
  }

 private:
  ReportOut& out_;
  const ToUtf8& toUtf8_;
  // Held by reference and first read in Finish, so the ToolInfo given to the factory must live as
  // long as the writer.
  const ToolInfo& tool_;
  LintResult held_;
  NameCache<std::string (*)(std::string_view)> uris_{JsonArtifactUri};
  MessageCache messages_;
};

std::string TextRules(const ToolInfo&) {
  std::size_t width = 0;
  for (const Rule& rule : Rules()) width = std::max(width, rule.id.size());
  std::string out;
  for (const Rule& rule : Rules()) {
    out += rule.id;
    // Pads to two columns past the longest id: with a longest id of 12, one of 5 gets 12 + 2 - 5 =
    // 9 spaces, and both summaries start after 14 characters. `width` is a maximum over the same
    // rules, so this cannot go below 2.
    out.append(width + 2 - rule.id.size(), ' ');
    out += rule.summary;
    out += '\n';
  }
  return out;
}

std::string JsonRules(const ToolInfo&) {
  std::string out = "[";
  for (const Rule& rule : Rules()) {
    // The first rule is recognised by its address, which needs Rules() to return the same stored
    // rules at each call.
    out += &rule == &Rules().front() ? "\n  {\"id\": " : ",\n  {\"id\": ";
    AppendJsonString(out, rule.id);
    out += ", \"summary\": ";
    AppendJsonString(out, rule.summary);
    out += '}';
  }
  return out + "\n]\n";
}

// A run that ran nothing: its tool, with the rules.
std::string SarifRules(const ToolInfo& tool) {
  std::string out;
  JsonOut json(out);
  Driver(json, tool);
  // The results are written as an empty array rather than left out; the closing brackets then
  // match what Driver opened.
  json.Open("results", '[').Close(']').Close('}').Close(']').Close('}');
  json.End();
  return out;
}

std::string GithubRules(const ToolInfo&) {
  std::string out;
  for (const Rule& rule : Rules()) {
    out += "::notice title=" + EscapeCommandProperty(rule.id) +
           "::" + EscapeCommandData(rule.summary) + "\n";
  }
  return out;
}

// Gives writers that need no ToolInfo the same signature as MakeSarif, so that the format table
// can hold either as its `make`.
template <class Writer>
std::unique_ptr<ReportWriter> MakePlain(ReportOut& out, const ToUtf8& toUtf8, const ToolInfo&) {
  return std::make_unique<Writer>(out, toUtf8);
}

std::unique_ptr<ReportWriter> MakeSarif(ReportOut& out, const ToUtf8& toUtf8,
                                        const ToolInfo& tool) {
  return std::make_unique<SarifWriter>(out, toUtf8, tool);
}

}  // namespace

// Every format, the default first; --format, the help texts and their errors are made from it.
constexpr ReportFormat kFormats[] = {
    {"text", "FILE:LINE:COL: error: MESSAGE [code N] and a summary", MakePlain<TextWriter>,
     TextRules, false},
    {"json", "one object with a rule id per finding", MakePlain<JsonWriter>, JsonRules, true},
    {"sarif", "SARIF 2.1.0 for code scanning", MakeSarif, SarifRules, false},
    {"github", "workflow commands (::error file=...::...)", MakePlain<GithubWriter>, GithubRules,
     false},
};

void ReportOut::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() < kPiece) {
    buffer_ += bytes;
    return;
  }
  // Bytes that would fill the buffer are handed to the sink directly instead of being copied. What
  // is buffered must go first, or the output would change its order.
  Flush();
  if (!failed_ && !bytes.empty()) failed_ = !sink_(bytes);
}

bool ReportOut::Flush() {
  // A failure sticks: after the sink has refused once it is not called again. The buffer is
  // emptied all the same, so a long run does not gather bytes nobody will take, and each later
  // Flush still returns false.
  if (!failed_ && !buffer_.empty()) failed_ = !sink_(buffer_);
  buffer_.clear();
  return !failed_;
}

std::string WriteReport(const ReportFormat& format, const LintResult& result, const ToUtf8& toUtf8,
                        const ToolInfo& tool) {
  std::string report;
  // The sink only appends to `report` and cannot refuse, so the result of Flush needs no check.
  ReportOut out([&](std::string_view piece) {
    report += piece;
    return true;
  });
  const std::unique_ptr<ReportWriter> writer = format.make(out, toUtf8, tool);
  writer->Add(result);
  LintTotals totals;
  totals.Count(result);
  writer->Finish(totals);
  // Sends what is still buffered; without it the end of the report would be missing.
  out.Flush();
  return report;
}

// Matches the exact name, case included, and returns null for an unknown one. The pointer leads
// into the static table, so it stays good.
const ReportFormat* FindFormat(std::string_view name) {
  for (const ReportFormat& format : kFormats) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

const ReportFormat& DefaultFormat() { return kFormats[0]; }

// Gives "text, json, sarif or github", or "text (default), json, sarif or github" with the mark.
// The last entry is found by its address, so a new format needs no change here.
std::string FormatNames(bool markDefault) {
  std::string out;
  for (const ReportFormat& format : kFormats) {
    if (!out.empty()) out += &format == std::end(kFormats) - 1 ? " or " : ", ";
    out += format.name;
    if (markDefault && &format == &DefaultFormat()) out += " (default)";
  }
  return out;
}

// The caller has already written up to `column` on the first line, so only the following lines are
// indented here.
std::string FormatDescriptions(std::size_t column, std::size_t width) {
  std::string paragraph;
  for (const ReportFormat& format : kFormats) {
    if (!paragraph.empty()) paragraph += "; ";
    paragraph += std::string(format.name) + (&format == &DefaultFormat() ? " (default): " : ": ");
    paragraph += format.description;
  }
  // Filled word by word: a new format flows into the lines there are.
  std::string out;
  std::size_t at = column;
  for (std::size_t start = 0; start < paragraph.size();) {
    const std::size_t end = std::min(paragraph.find(' ', start), paragraph.size());
    const std::size_t length = end - start;
    // The 1 is the space before the word. With a width of 92 and `at` at 85, a word of 6 still
    // fits, as 85 + 1 + 6 = 92, and one of 7 goes to the next line. A word too long for any line
    // stands alone, since a break happens only after something was written.
    if (at > column && at + 1 + length > width) {
      out += "\n" + std::string(column, ' ');
      at = column;
    } else if (at > column) {
      out += ' ';
      ++at;
    }
    out.append(paragraph, start, length);
    at += length;
    start = end + 1;
  }
  return out;
}

// This and the three functions below pick their format by its position in `kFormats`, so
// reordering that table means changing these indexes.
std::string WriteText(const LintResult& result, const ToUtf8& toUtf8) {
  return WriteReport(kFormats[0], result, toUtf8, {});
}

std::string WriteJson(const LintResult& result, const ToUtf8& toUtf8) {
  return WriteReport(kFormats[1], result, toUtf8, {});
}

std::string WriteSarif(const LintResult& result, const ToUtf8& toUtf8, const ToolInfo& tool) {
  return WriteReport(kFormats[2], result, toUtf8, tool);
}

std::string WriteGithub(const LintResult& result, const ToUtf8& toUtf8) {
  return WriteReport(kFormats[3], result, toUtf8, {});
}

// Makes control characters visible so that text stays on one line: byte 0x1B becomes `\x1b`. Bytes
// from 0x80 up pass unchanged, which keeps UTF-8 whole.
std::string Printable(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else {
      out += ch;
    }
  }
  return out;
}

std::string DisplayName(std::string_view file) {
  const auto isHex = [&](std::size_t i) {
    return i < file.size() && std::isxdigit(static_cast<unsigned char>(file[i])) != 0;
  };
  std::string out;
  for (std::size_t i = 0; i < file.size();) {
    const std::size_t at = i;
    const char32_t c = DecodeUtf8(file, i);
    // A real U+FFFD in a name takes three bytes, so a step of one byte tells a malformed byte from
    // it.
    const bool malformed = c == kReplacement && i - at == 1;
    // A `%` is escaped only where it could be read as one of these escapes: `a%41` becomes
    // `a%2541`, while `50%` stays. `i` is already past the character here, so it points at the
    // first possible digit.
    if (malformed || c < 0x20 || c == 0x7F || (c == '%' && isHex(i) && isHex(i + 1))) {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(file[at]));
      out += escape;
    } else {
      out.append(file, at, i - at);
    }
  }
  return out;
}

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (std::size_t i = 0; i < utf8.size();) {
    // Runs of plain ASCII go as they are.
    const std::size_t start = i;
    while (i < utf8.size()) {
      const unsigned char c = static_cast<unsigned char>(utf8[i]);
      if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') break;
      ++i;
    }
    out.append(utf8, start, i - start);
    if (i == utf8.size()) break;
    // The run above stopped at a byte that needs care: a quote, a backslash, a control character
    // or the start of a longer sequence. Decoding moves `i` past it, which is what lets the loop
    // go on.
    const char32_t c = DecodeUtf8(utf8, i);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          // Encoded anew from the decoded character rather than copied, so a malformed byte goes
          // out as what the decoder made of it.
          AppendUtf8(out, c);
        }
    }
  }
  out += '"';
}

std::string JsonString(std::string_view utf8) {
  std::string out;
  AppendJsonString(out, utf8);
  return out;
}

std::string ArtifactUri(std::string_view utf8File) {
  std::string path(utf8File);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::string out;
  std::size_t start = 0;
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (drive) {
    out = "file:///" + path.substr(0, 2);
    start = 2;
  } else if (utf8File.substr(0, 2) == "\\\\") {
    out = "file:/";  // a share: its server is the URI's host
  } else if (!path.empty() && path[0] == '/') {
    out = "file://";
  }
  const bool absolute = !out.empty();
  // Empty and `.` segments name nothing; left in, `//` would read as a host.
  bool first = true;
  // The last segment ends at the end of the path, after which `start` is one past the size and the
  // loop ends; an empty path gives an empty result.
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view segment = std::string_view(path).substr(start, slash - start);
    start = slash + 1;
    if (segment.empty() || segment == ".") continue;
    if (absolute || !first) out += '/';
    first = false;
    for (const char ch : segment) {
      const unsigned char c = static_cast<unsigned char>(ch);
      // Everything else is escaped byte by byte, a `%` of the name included. A colon is too, so
      // `ab:c.st` becomes `ab%3Ac.st` and its beginning cannot be read as a scheme.
      const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
      if (plain) {
        out += static_cast<char>(c);
      } else {
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", c);
        out += escape;
      }
    }
  }
  return out;
}

// One pass over the input, so the `%` of an escape is not escaped again: `50%` and a line break
// become `50%25%0A`.
std::string EscapeCommandData(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '%') {
      out += "%25";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out;
}

std::string EscapeCommandProperty(std::string_view text) {
  std::string out;
  // The data escapes contain neither `:` nor `,`, so this second pass leaves them whole:
  // `C:\a,b.st` becomes `C%3A\a%2Cb.st`.
  for (const char c : EscapeCommandData(text)) {
    if (c == ':') {
      out += "%3A";
    } else if (c == ',') {
      out += "%2C";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace plchook::lint
