// gitlab: a Code Quality report, an array of issues, one a line: description, check_name, a
// fingerprint, severity and the location (path and line).
#include <unordered_map>
#include <unordered_set>

#include "json_emitter.h"
#include "pragma/rules.h"
#include "report_escapes.h"
#include "report_words.h"
#include "report_writers.h"
#include "written_once.h"

namespace plchook::lint {
namespace {

using Layout = JsonEmitter::Layout;

// The lint's findings are errors; Code Quality's scale is info, minor, major, critical, blocker.
constexpr std::string_view kSeverity = "major";

// 32 hex digits: two FNV-1a hashes of different bases, each mixed so that near keys spread.
std::string Hex128(std::string_view bytes) {
  std::uint64_t halves[2] = {14695981039346656037ull, 0x6c62272e07bb0142ull};
  std::string digits;
  for (std::uint64_t& z : halves) {
    for (const char c : bytes) z = (z ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    for (int shift = 60; shift >= 0; shift -= 4) digits += "0123456789abcdef"[(z >> shift) & 0xF];
  }
  return digits;
}

// Each issue's fingerprint: from its path, its rule and what the finding says of its pragma
// (the baseline's fingerprint, which the pragma's line does not change), or its message for the
// lint's own findings, and which issue of those alike it is in the report. So it is the same in
// every run of the same sources, and unique within a report.
class Fingerprints {
 public:
  std::string Next(std::string_view path, std::string_view rule, std::uint64_t pragma,
                   std::string_view message) {
    std::string key(path);
    key += '\0';
    key += rule;
    key += '\0';
    if (pragma != 0) {
      key += Hex128(std::string_view(reinterpret_cast<const char*>(&pragma), sizeof pragma));
    } else {
      key += message;
    }
    key += '\0';
    key += std::to_string(alike_[key]++);
    std::string print = Hex128(key);
    // Two keys of one hash would give one fingerprint twice: the second is made again.
    for (std::size_t salt = 1; !given_.insert(print).second; ++salt) {
      print = Hex128(key + '\0' + std::to_string(salt));
    }
    return print;
  }

 private:
  std::unordered_map<std::string, std::size_t> alike_;
  std::unordered_set<std::string> given_;
};

class GitlabWriter final : public ReportWriter {
 public:
  GitlabWriter(ReportOut& out, const ToUtf8& toUtf8)
      : out_(out), toUtf8_(toUtf8), json_(out.Buffer()) {
    json_.Array(nullptr);
  }
  void Add(const LintResult& part) override {
    for (const Finding& f : part.findings) {
      if (f.suppressed) continue;
      const std::string_view rule = Rules()[f.rule].id;
      const std::string& path = paths_.Get(part, f);
      const std::string& description =
          messages_.Get(f.rule, f.code, part.Message(f), [&](std::string_view m, int32_t code) {
            std::string text = toUtf8_(m);
            AppendCode(text, code);
            return text;
          });
      Issue(description, rule, prints_.Next(path, rule, f.fingerprint, description), path, f.line);
      out_.Piece();
    }
    paths_.Reset();
  }
  void Finish(const LintTotals& totals) override {
    for (const FileError& error : totals.errors) {
      const std::string path = RepositoryPath(error.file);
      Issue(error.reason, "not-checked", prints_.Next(path, "not-checked", 0, error.reason), path,
            1);
    }
    json_.Close().EndDocument();
  }

 private:
  void Issue(std::string_view description, std::string_view rule, const std::string& print,
             std::string_view path, std::size_t line) {
    json_.Object(nullptr, Layout::kOneLine)
        .String("description", description)
        .String("check_name", rule)
        .String("fingerprint", print)
        .String("severity", kSeverity)
        .Object("location", Layout::kOneLine)
        .String("path", path)
        .Object("lines", Layout::kOneLine)
        .Number("begin", line)
        .Close()
        .Close()
        .Close();
  }

  ReportOut& out_;
  const ToUtf8& toUtf8_;
  JsonEmitter json_;
  NameCache<NameWriter> paths_{RepositoryPath};
  MessageCache messages_;
  Fingerprints prints_;
};

}  // namespace

std::unique_ptr<ReportWriter> NewGitlabWriter(ReportOut& out, const ToUtf8& toUtf8,
                                              const ToolInfo&) {
  return std::make_unique<GitlabWriter>(out, toUtf8);
}

// An array of {"check_name", "description"}, a rule a line.
std::string GitlabRuleList(const ToolInfo&) {
  std::string out;
  JsonEmitter json(out);
  json.Array(nullptr);
  for (const Rule& rule : Rules()) {
    json.Object(nullptr, Layout::kOneLine)
        .String("check_name", rule.id)
        .String("description", rule.summary)
        .Close();
  }
  json.Close().EndDocument();
  return out;
}

}  // namespace plchook::lint
