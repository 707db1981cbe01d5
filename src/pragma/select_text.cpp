#include "pragma/select_text.h"

#include <cstddef>
#include <cstdint>

#include "pragma/simd.h"

namespace plchook::pragma {
namespace {

// At an entry's start after a separator (or before the first entry), at an entry's start after a
// line end ended the last one's text, in the number, in the text; then the ends.
enum ListState : uint8_t {
  kAfterSeparator,
  kAfterLineEnd,
  kNumber,
  kEntryText,
  kListEnd,
  kSyntaxError,
  kSemicolonMissing,
};

enum ByteClass : uint8_t { kOther, kDigit, kColon, kQuote, kSemicolon, kSpace, kLineEnd };

struct ByteClasses {
  uint8_t of[256] = {};
  constexpr ByteClasses() {
    for (int c = '0'; c <= '9'; ++c) of[c] = kDigit;
    of[static_cast<uint8_t>(':')] = kColon;
    of[static_cast<uint8_t>('"')] = kQuote;
    of[static_cast<uint8_t>(';')] = kSemicolon;
    of[static_cast<uint8_t>(' ')] = kSpace;
    // A tab ends an entry's text as a line end does.
    of[static_cast<uint8_t>('\t')] = kLineEnd;
    of[static_cast<uint8_t>('\r')] = kLineEnd;
    of[static_cast<uint8_t>('\n')] = kLineEnd;
  }
};

// By state, then byte class.
constexpr ListState kNext[4][7] = {
    // other, digit, colon, quote, semicolon, space, line end
    {kSyntaxError, kNumber, kSyntaxError, kListEnd, kSyntaxError, kAfterSeparator,
     kAfterSeparator},
    {kSyntaxError, kSemicolonMissing, kSyntaxError, kListEnd, kSyntaxError, kAfterLineEnd,
     kAfterLineEnd},
    {kSyntaxError, kNumber, kEntryText, kSyntaxError, kSyntaxError, kSyntaxError, kSyntaxError},
    {kEntryText, kEntryText, kEntryText, kListEnd, kAfterSeparator, kEntryText, kAfterLineEnd},
};

bool EndsEntryText(char c) noexcept {
  return c == '"' || c == ';' || c == '\t' || c == '\r' || c == '\n';
}

// The first position from `p` on whose byte ends an entry's text, or the text's end.
std::size_t EntryTextEnd(std::string_view s, std::size_t p) noexcept {
#ifdef PLCHOOK_SSE2
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i semicolon = _mm_set1_epi8(';');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  for (; p + 16 <= s.size(); p += 16) {
    const __m128i b = simd::Load(s.data() + p);
    const __m128i ends = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(b, quote), _mm_cmpeq_epi8(b, semicolon)),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, tab), _mm_cmpeq_epi8(b, lineFeed)),
                     _mm_cmpeq_epi8(b, carriageReturn)));
    const unsigned mask = simd::Mask(ends);
    if (mask != 0) return p + simd::LowestBit(mask);
  }
#endif
  while (p < s.size() && !EndsEntryText(s[p])) ++p;
  return p;
}

}  // namespace

int32_t CheckSelectText(const PragmaText& text, int32_t listStart,
                        std::string_view& errText) noexcept {
  if (listStart < 0) return 0;
  const std::string_view s = text.text();
  // A table instead of branches on the state: a list of short entries changes state every few
  // bytes, and mispredicted branches were most of the scan's cost.
  static constexpr ByteClasses kClasses{};
  ListState state = kAfterSeparator;
  for (std::size_t p = static_cast<std::size_t>(listStart);;) {
    if (p >= s.size()) {
      // Every state treats the end as a syntax error; in an entry's text that is our own choice.
      errText = kSelectTextSyntaxError;
      return 1;
    }
    state = kNext[state][kClasses.of[static_cast<uint8_t>(s[p++])]];
    if (state == kEntryText) {
      // The rest of the entry's text in one go; the next step reads the byte that ends it.
      p = EntryTextEnd(s, p);
    } else if (state >= kListEnd) {
      if (state == kListEnd) return 0;
      errText = state == kSemicolonMissing ? kSelectTextSemicolonMissing : kSelectTextSyntaxError;
      return 1;
    }
  }
}

}  // namespace plchook::pragma
