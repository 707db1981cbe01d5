#ifndef PLCHOOK_LINT_REPORTS_FINDING_LINES_H
#define PLCHOOK_LINT_REPORTS_FINDING_LINES_H

// Formats of a line a finding: their findings are written part by part as the run makes them,
// on the run's threads too.

#include <charconv>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "report_writers.h"
#include "written_once.h"

namespace plchook::lint {

// A finding's line with one check of room: the writers' inner loop. Numbers are at most 20
// digits, and what does not fit the line is appended piece by piece.
class LineOut {
 public:
  void Text(std::string_view text) {
    if (text.size() <= kRoom - used_) {
      std::memcpy(line_ + used_, text.data(), text.size());
      used_ += text.size();
    } else {
      Spill();
      spilled_.append(text);
    }
  }
  void Number(unsigned long long value) {
    char digits[20];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    Text(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
  }
  // Appends the line to `out` and begins the next.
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

// A part's lines into `out`, whose room is made once, from the first line's length: a large part
// would otherwise be copied as it grows.
template <class Lines>
void WriteWhole(Lines& lines, const LintResult& part, std::string& out) {
  const std::size_t before = out.size();
  bool first = true;
  lines.Write(part, out, [&] {
    if (!first) return;
    first = false;
    out.reserve(before + (out.size() - before) * part.findings.size() * 9 / 8);
  });
}

// A line a finding, each `Shape`'s: its beginning (`kBegin`), the file's name as `Name` writes
// it, the line and `Column` after texts of its own (`kBeforeLine`, `kBeforeColumn`), and a tail
// (`Tail(rule, utf8Message, code)`, with its line end) made once a rule and message. Suppressed
// findings are left out.
template <class Shape>
class FindingLines final : public PartWriter {
 public:
  explicit FindingLines(const ToUtf8& toUtf8) : toUtf8_(toUtf8) {}
  void Write(const LintResult& part, std::string& out) override { WriteWhole(*this, part, out); }
  // `piece()` after each line, for the report to hand its buffer on.
  template <class Piece>
  void Write(const LintResult& part, std::string& out, Piece piece) {
    for (const Finding& f : part.findings) {
      if (f.suppressed) continue;
      line_.Text(Shape::kBegin);
      line_.Text(names_.Get(part, f));
      line_.Text(Shape::kBeforeLine);
      line_.Number(f.line);
      line_.Text(Shape::kBeforeColumn);
      line_.Number(Shape::Column(f));
      line_.Text(messages_.Get(f.rule, f.code, part.Message(f),
                               [&](std::string_view m, std::int32_t code) {
                                 return Shape::Tail(f.rule, toUtf8_(m), code);
                               }));
      line_.AppendTo(out);
      piece();
    }
    names_.Reset();
  }

 private:
  const ToUtf8& toUtf8_;
  NameCache<NameWriter> names_{Shape::Name};
  MessageCache messages_;
  LineOut line_;
};

// A format that writes each part's findings as they come, a line each: `Lines` writes them,
// and one on each thread can write parts at once. The format's own Finish writes its end.
template <class Lines>
class LineWriter : public ReportWriter {
 public:
  LineWriter(ReportOut& out, const ToUtf8& toUtf8) : out_(out), toUtf8_(toUtf8), lines_(toUtf8) {}
  void Add(const LintResult& part) override {
    lines_.Write(part, out_.Buffer(), [&] { out_.Piece(); });
  }
  std::unique_ptr<PartWriter> NewPartWriter() const override {
    return std::make_unique<Lines>(toUtf8_);
  }
  void AddWritten(std::string_view written) override { out_.Write(written); }

 protected:
  ReportOut& out_;
  const ToUtf8& toUtf8_;

 private:
  Lines lines_;
};

}  // namespace plchook::lint

#endif
