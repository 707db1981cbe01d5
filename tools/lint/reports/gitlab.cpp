// gitlab: a Code Quality report, an array of issues, one a line: description, check_name, a
// fingerprint, severity and the location (path and line).
#include <unordered_map>
#include <unordered_set>
#include <utility>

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

// Two 64-bit FNV-1a hashes of different bases over the same bytes, each mixed when finished so
// that near keys spread: 128 bits, the same on every machine.
class Hash128 {
 public:
  void Add(std::string_view bytes) {
    for (const char c : bytes) Byte(static_cast<unsigned char>(c));
  }
  void Add(std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) Byte(static_cast<unsigned char>(value >> shift));
  }
  std::pair<std::uint64_t, std::uint64_t> Finished() const { return {Mix(a_), Mix(b_)}; }

 private:
  void Byte(unsigned char c) {
    a_ = (a_ ^ c) * 1099511628211ull;
    b_ = (b_ ^ c) * 1099511628211ull;
  }
  static std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  std::uint64_t a_ = 14695981039346656037ull, b_ = 0x6c62272e07bb0142ull;
};

// Each issue's fingerprint, 32 hex digits: from its path, its rule and what the finding says of
// its pragma (the baseline's fingerprint, which the pragma's line does not change), or its
// message for the lint's own findings, and which issue of those alike it is in the report. So it
// is the same in every run of the same sources, and unique within a report.
class Fingerprints {
 public:
  std::string Next(std::string_view path, std::string_view rule, std::uint64_t pragma,
                   std::string_view message) {
    // Issues alike are in one file, whose issues come together.
    if (path != path_) {
      path_.assign(path);
      alike_.clear();
    }
    Hash128 key;
    key.Add(path);
    key.Add(std::string_view("\0", 1));
    key.Add(rule);
    key.Add(std::string_view("\0", 1));
    if (pragma != 0) {
      key.Add(pragma);
    } else {
      key.Add(message);
    }
    key.Add(std::uint64_t{alike_[key.Finished().first]++});
    std::pair<std::uint64_t, std::uint64_t> print = key.Finished();
    // Two keys of one hash would give one fingerprint twice: the second is made again. (Its
    // first half alone is unique, which is cheaper to hold.)
    for (std::uint64_t salt = 1; !given_.insert(print.first).second; ++salt) {
      key.Add(salt);
      print = key.Finished();
    }
    std::string digits(32, '0');
    for (std::size_t i = 0; i < 16; ++i) {
      digits[i] = "0123456789abcdef"[(print.first >> (60 - 4 * i)) & 0xF];
      digits[16 + i] = "0123456789abcdef"[(print.second >> (60 - 4 * i)) & 0xF];
    }
    return digits;
  }

 private:
  std::string path_;
  std::unordered_map<std::uint64_t, std::uint64_t> alike_;  // of path_'s issues
  std::unordered_set<std::uint64_t> given_;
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
std::string GitlabRuleList(const ToolInfo&) { return JsonRuleArray("check_name", "description"); }

}  // namespace plchook::lint
