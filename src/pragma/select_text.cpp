#include "pragma/select_text.h"

#include <cstddef>

#include "pragma/simd.h"

namespace plchook::pragma {
namespace {

enum class ListState { EntryStart, Number, EntryText };

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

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
  ListState state = ListState::EntryStart;
  bool sepSeen = true;
  bool lineEndSeen = false;
  for (std::size_t p = static_cast<std::size_t>(listStart);; ++p) {
    if (p >= s.size()) {
      // Every state treats the end as a syntax error; in EntryText that is our own choice.
      errText = kSelectTextSyntaxError;
      return 1;
    }
    const char c = s[p];
    switch (state) {
      case ListState::EntryStart:
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
        if (c == '"') return 0;
        if (IsDigit(c)) {
          if (lineEndSeen && !sepSeen) {
            errText = kSelectTextSemicolonMissing;
            return 1;
          }
          sepSeen = false;
          lineEndSeen = false;
          state = ListState::Number;
          break;
        }
        errText = kSelectTextSyntaxError;
        return 1;
      case ListState::Number:
        if (IsDigit(c)) break;
        if (c == ':') {
          state = ListState::EntryText;
          break;
        }
        errText = kSelectTextSyntaxError;
        return 1;
      case ListState::EntryText:
        if (c == '"') return 0;
        if (c == ';') {
          sepSeen = true;
          state = ListState::EntryStart;
        } else if (c == '\t' || c == '\r' || c == '\n') {
          lineEndSeen = true;
          state = ListState::EntryStart;
        } else {
          // The rest of the entry's text in one go: the next step reads the byte that ends it.
          p = EntryTextEnd(s, p + 1) - 1;
        }
        break;
    }
  }
}

}  // namespace plchook::pragma
