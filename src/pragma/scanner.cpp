#include "pragma/scanner.h"

#include <cstring>
#include <limits>
#include <string>

#include "case_fold.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define PLCHOOK_SEARCH_SSE2 1
#endif

namespace plchook::pragma {
namespace {

enum class NumberState { Start, Quoted, Signed, Digits, QuotedDigits, QuotedSigned };

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

bool IsSign(char c) noexcept { return c == '+' || c == '-'; }

// The character at `p`, or NUL at the end: the end reads as one more "other" character.
char At(std::string_view s, std::size_t p) noexcept { return p < s.size() ? s[p] : '\0'; }

bool SameBytes(const char* a, const char* b, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

#ifdef PLCHOOK_SEARCH_SSE2
// The first of the sixteen positions from `i` where `key` occurs, or npos. Reads hay[i, i + m +
// 15).
std::size_t FindInBlock(const char* hay, std::size_t i, std::string_view key, __m128i firstBytes,
                        __m128i lastBytes) noexcept {
  const std::size_t m = key.size();
  const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
  const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1));
  unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_and_si128(_mm_cmpeq_epi8(atFirst, firstBytes), _mm_cmpeq_epi8(atLast, lastBytes))));
  for (std::size_t bit = 0; mask != 0; ++bit, mask >>= 1) {
    if ((mask & 1u) != 0 && SameBytes(hay + i + bit + 1, key.data() + 1, m - 1)) return i + bit;
  }
  return std::string_view::npos;
}
#endif

// First occurrence of `key` in `hay`. A candidate must match the key's first and last byte before
// the rest is compared, which in pragma texts leaves very few candidates; with SSE2 sixteen
// positions are filtered at once.
std::size_t FindFirst(std::string_view hay, std::string_view key) noexcept {
  const std::size_t n = hay.size();
  const std::size_t m = key.size();
  if (m == 0) return 0;
  if (m > n) return std::string_view::npos;
  std::size_t i = 0;
#ifdef PLCHOOK_SEARCH_SSE2
  if (n >= m + 15) {
    const __m128i firstBytes = _mm_set1_epi8(key[0]);
    const __m128i lastBytes = _mm_set1_epi8(key[m - 1]);
    for (; i + m + 15 <= n; i += 16) {
      const std::size_t found = FindInBlock(hay.data(), i, key, firstBytes, lastBytes);
      if (found != std::string_view::npos) return found;
    }
    // The positions left over: one more block ending at the text's end, overlapping the last.
    if (i + m <= n) return FindInBlock(hay.data(), n - m - 15, key, firstBytes, lastBytes);
    return std::string_view::npos;
  }
#endif
  for (; i + m <= n; ++i) {
    if (hay[i] == key[0] && hay[i + m - 1] == key[m - 1] &&
        SameBytes(hay.data() + i + 1, key.data() + 1, m - 1)) {
      return i;
    }
  }
  return std::string_view::npos;
}

int32_t SearchFolded(std::string_view upper, std::string_view foldedKey) noexcept {
  const std::size_t found = FindFirst(upper, foldedKey);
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

FoldedKey::FoldedKey(std::string_view key) noexcept
    : key_(key), folded_(key.size() <= kInlineSize) {
  if (folded_ && !key.empty()) {
    std::memcpy(upper_, key.data(), key.size());
    FoldToUpper(upper_, key.size());
  }
}

int32_t FindKeyPos(const FoldedText& text, const FoldedKey& key) {
  if (key.folded()) return SearchFolded(text.upper(), key.upper());
  std::string upper(key.key());
  FoldToUpper(upper.data(), upper.size());
  return SearchFolded(text.upper(), upper);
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

bool ParseNumberValue(const FoldedText& text, const FoldedKey& key, int64_t& value) {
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
