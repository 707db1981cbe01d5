#include "source_scanner.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "source_blocks.h"

namespace plchook::lint {
namespace {

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

using blocks::Stops;

// What a state of the scanner must look at: everything else is passed over in blocks, its line
// feeds counted. Unused places repeat the first byte.
Stops MakeStops(std::initializer_list<char> bytes, bool high) {
  Stops stops{};
  int i = 0;
  for (const char c : bytes) stops.bytes[i++] = c;
  for (; i < 6; ++i) stops.bytes[i] = *bytes.begin();
  stops.high = high;
  return stops;
}

// Every byte is a stop: for pairs whose first byte is ASCII, which the blocks cannot tell.
const char* StopAtOnce(const char* p, const char*, const Stops&, blocks::Lines&) { return p; }

enum class State { Code, LineComment, BlockComment, String, Pragma };

class Scanner {
 public:
  Scanner(std::string_view source, const ScanOptions& options, blocks::Skip skip,
          ScanVisitor& visitor, ScanPoint from = {0, 1, 0}, std::size_t end = SIZE_MAX)
      : s_(source),
        options_(options),
        skip_(skip),
        visitor_(visitor),
        end_(std::min(end, source.size())),
        p_(from.offset),
        line_(from.line),
        lineStart_(from.lineStart) {
    bool high = false;
    for (unsigned lead = 0; lead < 256; ++lead) {
      if (options.pairs[lead].none()) continue;
      if (lead < 0x80) skip_ = StopAtOnce;
      high = true;
    }
    const bool nested = options.nestedComments;
    code_ = MakeStops({'(', '/', '\'', '"', '{', '\r'}, high);
    lineComment_ = MakeStops({'\n', '\r'}, high);
    parenComment_ = nested ? MakeStops({'*', '(', '\r'}, high) : MakeStops({'*', '\r'}, high);
    slashComment_ = nested ? MakeStops({'*', '/', '\r'}, high) : MakeStops({'*', '\r'}, high);
    single_ = MakeStops({'\'', '$', '\n', '\r'}, high);
    double_ = MakeStops({'"', '$', '\n', '\r'}, high);
    pragma_ = MakeStops({'}', '\r'}, high);
  }

  // Where it stopped: in code at or past the end it was given, or at the source's end.
  ScanPoint Run() {
    State state = State::Code;
    for (;;) {
      switch (state) {
        case State::Code: {
          if (p_ >= end_ || !SkipTo(code_, end_)) return Point();
          const char c = s_[p_];
          const char next = At(p_ + 1);
          if ((c == '(' || c == '/') && next == '*') {
            start_ = Here();
            open_ = c;
            close_ = c == '(' ? ')' : '/';
            depth_ = 1;
            p_ += 2;
            state = State::BlockComment;
          } else if (c == '/' && next == '/') {
            start_ = Here();
            p_ += 2;
            state = State::LineComment;
          } else if (c == '\'' || c == '"') {
            start_ = Here();
            quote_ = c;
            ++p_;
            state = State::String;
          } else if (c == '{') {
            start_ = Here();
            ++p_;
            textStart_ = p_;
            state = State::Pragma;
          } else {
            Step();
          }
          break;
        }
        case State::LineComment:
          // The line end is left to the code, as any other.
          if (!SkipTo(lineComment_)) {
            visitor_.Comment({start_, s_.substr(start_.offset + 2), s_.size()});
            return Point();
          }
          if (IsLineEnd(s_[p_])) {
            visitor_.Comment({start_, s_.substr(start_.offset + 2, p_ - start_.offset - 2), p_});
            state = State::Code;
          } else {
            Step();
          }
          break;
        case State::BlockComment:
          if (!SkipTo(open_ == '(' ? parenComment_ : slashComment_)) {
            visitor_.Finding({Lexical::UnclosedComment, start_});
            return Point();
          }
          if (s_[p_] == '*' && At(p_ + 1) == close_) {
            p_ += 2;
            if (--depth_ == 0) {
              visitor_.Comment({start_, s_.substr(start_.offset + 2, p_ - 4 - start_.offset), p_});
              state = State::Code;
            }
          } else if (options_.nestedComments && s_[p_] == open_ && At(p_ + 1) == '*') {
            p_ += 2;
            ++depth_;
          } else {
            Step();
          }
          break;
        case State::String:
          // A string ends at its quote; one still open at its line's end is reported, and the
          // line end is left to the code, so scanning resumes on the next line.
          if (!SkipTo(quote_ == '\'' ? single_ : double_) || IsLineEnd(s_[p_])) {
            visitor_.Finding({Lexical::UnclosedString, start_});
            state = State::Code;
          } else if (s_[p_] == quote_) {
            ++p_;
            state = State::Code;
          } else {
            if (s_[p_] == '$' && p_ + 1 < s_.size() && !IsLineEnd(s_[p_ + 1])) ++p_;
            Step();
          }
          break;
        case State::Pragma:
          // The host ends a pragma at its first `}`, quotes or not.
          if (!SkipTo(pragma_)) {
            visitor_.Finding({Lexical::UnclosedPragma, start_});
            return Point();
          }
          if (s_[p_] == '}') {
            visitor_.Pragma({start_, s_.substr(textStart_, p_ - textStart_)});
            ++p_;
            state = State::Code;
          } else {
            Step();
          }
          break;
      }
    }
  }

 private:
  char At(std::size_t i) const { return i < s_.size() ? s_[i] : '\0'; }
  SourcePosition Here() const { return {p_, line_, p_ - lineStart_ + 1}; }
  ScanPoint Point() const { return {p_, line_, lineStart_}; }

  // On to the next byte the state must look at; false at `limit`, the end of the source unless
  // told.
  bool SkipTo(const Stops& stops, std::size_t limit = SIZE_MAX) {
    limit = std::min(limit, s_.size());
    blocks::Lines lines;
    const char* begin = s_.data();
    p_ = static_cast<std::size_t>(skip_(begin + p_, begin + limit, stops, lines) - begin);
    if (lines.count != 0) {
      line_ += lines.count;
      lineStart_ = static_cast<std::size_t>(lines.lastStart - begin);
    }
    return p_ < limit;
  }

  // One character: a double-byte one whole. The CR of a CR LF is not a line end of its own.
  void Step() {
    const char c = s_[p_];
    if (c == '\n' || (c == '\r' && At(p_ + 1) != '\n')) {
      ++line_;
      lineStart_ = p_ + 1;
    } else if (p_ + 1 < s_.size() && options_.pairs[static_cast<unsigned char>(c)]
                                                   [static_cast<unsigned char>(s_[p_ + 1])]) {
      ++p_;
    }
    ++p_;
  }

  std::string_view s_;
  const ScanOptions& options_;
  blocks::Skip skip_;
  ScanVisitor& visitor_;
  Stops code_, lineComment_, parenComment_, slashComment_, single_, double_, pragma_;
  std::size_t end_;
  std::size_t p_;
  std::size_t line_;
  std::size_t lineStart_;
  // What the current comment, string or pragma began with.
  SourcePosition start_{};
  char open_ = 0, close_ = 0, quote_ = 0;
  std::size_t depth_ = 0, textStart_ = 0;
};

// Both lists in source order.
class Collect final : public ScanVisitor {
 public:
  void Pragma(const SourcePragma& pragma) override { scan.pragmas.push_back(pragma); }
  void Finding(const LexicalFinding& finding) override { scan.findings.push_back(finding); }
  SourceScan scan;
};

}  // namespace

void ScanSource(std::string_view source, const ScanOptions& options, ScanVisitor& visitor) {
  Scanner(source, options, blocks::kSkipBest, visitor).Run();
}

ScanPoint ScanStretch(std::string_view source, ScanPoint from, std::size_t end,
                      const ScanOptions& options, ScanVisitor& visitor) {
  return Scanner(source, options, blocks::kSkipBest, visitor, from, end).Run();
}

SourceScan ScanSource(std::string_view source, const ScanOptions& options) {
  Collect collect;
  ScanSource(source, options, collect);
  return std::move(collect.scan);
}

namespace blocks {

SourceScan ScanSourceWith(std::string_view source, const ScanOptions& options, Skip skip) {
  Collect collect;
  Scanner(source, options, skip, collect).Run();
  return std::move(collect.scan);
}

}  // namespace blocks
}  // namespace plchook::lint
