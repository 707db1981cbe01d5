// The scanner as it was before it passed over plain text in blocks: a byte at a time, every
// branch in the open. What the block scanner must find, for the tests and the fuzzer.
#ifndef PLCHOOK_TEST_LINT_SCANNER_REFERENCE_H
#define PLCHOOK_TEST_LINT_SCANNER_REFERENCE_H

#include <string_view>
#include <utility>

#include "source_scanner.h"

namespace plchook_test {
namespace reference_scanner {

inline bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

class ReferenceScanner {
 public:
  ReferenceScanner(std::string_view source, const plchook::lint::ScanOptions& options)
      : s_(source), options_(options) {}

  plchook::lint::SourceScan Run() {
    while (p_ < s_.size()) {
      const char c = s_[p_];
      const char next = At(p_ + 1);
      if (c == '(' && next == '*') {
        BlockComment('(', '*', ')');
      } else if (c == '/' && next == '*') {
        BlockComment('/', '*', '/');
      } else if (c == '/' && next == '/') {
        while (p_ < s_.size() && !IsLineEnd(s_[p_])) Step();
      } else if (c == '\'' || c == '"') {
        String(c);
      } else if (c == '{') {
        Pragma();
      } else {
        Step();
      }
    }
    return std::move(scan_);
  }

 private:
  char At(std::size_t i) const { return i < s_.size() ? s_[i] : '\0'; }
  plchook::lint::SourcePosition Here() const { return {p_, line_, p_ - lineStart_ + 1}; }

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

  // Opened by `open` `star`, closed by `star` `close`.
  void BlockComment(char open, char star, char close) {
    const plchook::lint::SourcePosition start = Here();
    p_ += 2;
    std::size_t depth = 1;
    while (p_ < s_.size()) {
      if (s_[p_] == star && At(p_ + 1) == close) {
        p_ += 2;
        if (--depth == 0) return;
      } else if (options_.nestedComments && s_[p_] == open && At(p_ + 1) == star) {
        p_ += 2;
        ++depth;
      } else {
        Step();
      }
    }
    scan_.findings.push_back({plchook::lint::Lexical::UnclosedComment, start});
  }

  // A string ends at its quote; one still open at its line's end is reported, and the line end
  // is left to the caller so scanning resumes on the next line.
  void String(char quote) {
    const plchook::lint::SourcePosition start = Here();
    ++p_;
    while (p_ < s_.size() && !IsLineEnd(s_[p_])) {
      if (s_[p_] == quote) {
        ++p_;
        return;
      }
      if (s_[p_] == '$' && p_ + 1 < s_.size() && !IsLineEnd(s_[p_ + 1])) ++p_;
      Step();
    }
    scan_.findings.push_back({plchook::lint::Lexical::UnclosedString, start});
  }

  // The host ends a pragma at its first `}`, quotes or not.
  void Pragma() {
    const plchook::lint::SourcePosition start = Here();
    ++p_;
    const std::size_t textStart = p_;
    while (p_ < s_.size()) {
      if (s_[p_] == '}') {
        scan_.pragmas.push_back({start, s_.substr(textStart, p_ - textStart)});
        ++p_;
        return;
      }
      Step();
    }
    scan_.findings.push_back({plchook::lint::Lexical::UnclosedPragma, start});
  }

  std::string_view s_;
  const plchook::lint::ScanOptions& options_;
  std::size_t p_ = 0;
  std::size_t line_ = 1;
  std::size_t lineStart_ = 0;
  plchook::lint::SourceScan scan_;
};

}  // namespace reference_scanner

inline plchook::lint::SourceScan ReferenceScan(std::string_view source,
                                               const plchook::lint::ScanOptions& options) {
  return reference_scanner::ReferenceScanner(source, options).Run();
}

}  // namespace plchook_test

#endif
