#include "pragma/scanner.h"

#include <cstring>
#include <limits>
#include <string>

#include "pragma/case_fold.h"

namespace plchook::pragma {
namespace {

// Longest key folded on the stack; the checker's own keys are all far shorter.
constexpr std::size_t kStackKeySize = 64;

enum class NumberState { Start, Quoted, Signed, Digits, QuotedDigits, QuotedSigned };

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

bool IsSign(char c) noexcept { return c == '+' || c == '-'; }

// The character at `p`, or NUL at the end: the end reads as one more "other" character.
char At(std::string_view s, std::size_t p) noexcept { return p < s.size() ? s[p] : '\0'; }

int32_t SearchFolded(std::string_view upper, std::string_view foldedKey) noexcept {
  const std::size_t found = upper.find(foldedKey);
  if (found == std::string_view::npos) return -1;
  // Positions are the host's 32-bit integers; a text that long cannot be asked about.
  if (found > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()) - foldedKey.size()) {
    return -1;
  }
  return static_cast<int32_t>(found + foldedKey.size());
}

// An optional sign and decimal digits from `start`, saturating at the 64-bit limits as a standard
// base-10 conversion does.
int64_t Convert(std::string_view s, std::size_t start) noexcept {
  std::size_t p = start;
  const bool negative = At(s, p) == '-';
  if (IsSign(At(s, p))) ++p;
  // Accumulate towards the sign's side so that the smallest value is reachable exactly.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t value = 0;
  for (; p < s.size() && IsDigit(s[p]); ++p) {
    const int digit = s[p] - '0';
    if (negative) {
      if (value < (kMin + digit) / 10) return kMin;
      value = value * 10 - digit;
    } else {
      if (value > (kMax - digit) / 10) return kMax;
      value = value * 10 + digit;
    }
  }
  return value;
}

}  // namespace

FoldedText::FoldedText(std::string_view text) : text_(text), upper_(inline_) {
  if (text.size() > kInlineSize) {
    heap_.reset(new char[text.size()]);
    upper_ = heap_.get();
  }
  if (!text.empty()) {
    std::memcpy(upper_, text.data(), text.size());
    FoldToUpper(upper_, text.size());
  }
}

int32_t FindKeyPos(const FoldedText& text, std::string_view key) {
  if (key.size() <= kStackKeySize) {
    char folded[kStackKeySize];
    if (!key.empty()) std::memcpy(folded, key.data(), key.size());
    FoldToUpper(folded, key.size());
    return SearchFolded(text.upper(), std::string_view(folded, key.size()));
  }
  std::string folded(key);
  FoldToUpper(folded.data(), folded.size());
  return SearchFolded(text.upper(), folded);
}

bool ParseBoolValue(const FoldedText& text, int32_t& position, int64_t& value) noexcept {
  if (position < 0) return false;
  const std::string_view upper = text.upper();
  const std::size_t p = static_cast<std::size_t>(position);
  if (p > upper.size()) return false;
  const std::string_view rest = upper.substr(p);
  if (rest.substr(0, 4) == "TRUE") {
    value = 1;
    position += 3;
    return true;
  }
  if (rest.substr(0, 5) == "FALSE") {
    value = 0;
    position += 4;
    return true;
  }
  return false;
}

bool ParseNumberValue(const FoldedText& text, std::string_view key, int64_t& value) {
  const int32_t found = FindKeyPos(text, key);
  if (found < 0) {
    value = kValueAbsent;
    return false;
  }
  const std::string_view s = text.text();
  std::size_t start = static_cast<std::size_t>(found);
  NumberState state = NumberState::Start;
  for (std::size_t p = start;; ++p) {
    const char c = At(s, p);
    switch (state) {
      case NumberState::Start:
        if (c == '"') {
          state = NumberState::Quoted;
          start = p + 1;
        } else if (IsSign(c)) {
          state = NumberState::Signed;
        } else if (IsDigit(c)) {
          state = NumberState::Digits;
        } else {
          int32_t at = static_cast<int32_t>(p);
          int64_t keyword = 0;
          if (ParseBoolValue(text, at, keyword)) {
            value = keyword;
            return true;
          }
          value = 1;
          return false;
        }
        break;
      case NumberState::Quoted:
        if (c == '"') {
          value = 0;  // empty quotes
          return false;
        } else if (IsSign(c)) {
          state = NumberState::QuotedSigned;
        } else if (IsDigit(c)) {
          state = NumberState::QuotedDigits;
        } else {
          int32_t at = static_cast<int32_t>(p);
          int64_t keyword = 0;
          if (ParseBoolValue(text, at, keyword)) {
            // Without its closing quote the keyword's own value is left as the status.
            value = keyword;
            return At(s, static_cast<std::size_t>(at) + 1) == '"';
          }
          value = 1;
          return false;
        }
        break;
      case NumberState::Signed:
        if (!IsDigit(c)) {
          value = 1;
          return false;
        }
        state = NumberState::Digits;
        break;
      case NumberState::Digits:
        if (!IsDigit(c)) {
          value = Convert(s, start);
          return true;
        }
        break;
      case NumberState::QuotedDigits:
        if (c == '"') {
          value = Convert(s, start);
          return true;
        }
        if (!IsDigit(c)) {
          value = 1;
          return false;
        }
        break;
      case NumberState::QuotedSigned:
        if (!IsDigit(c)) {
          value = 1;
          return false;
        }
        state = NumberState::QuotedDigits;
        break;
    }
  }
}

}  // namespace plchook::pragma
