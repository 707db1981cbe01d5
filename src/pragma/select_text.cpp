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
    {kSyntaxError, kNumber, kSyntaxError, kListEnd, kSyntaxError, kAfterSeparator, kAfterSeparator},
    {kSyntaxError, kSemicolonMissing, kSyntaxError, kListEnd, kSyntaxError, kAfterLineEnd,
     kAfterLineEnd},
    {kSyntaxError, kNumber, kEntryText, kSyntaxError, kSyntaxError, kSyntaxError, kSyntaxError},
    {kEntryText, kEntryText, kEntryText, kListEnd, kAfterSeparator, kEntryText, kAfterLineEnd},
};

bool EndsEntryText(char c) noexcept {
  return c == '"' || c == ';' || c == '\t' || c == '\r' || c == '\n';
}

// The bytes the scan looks for, sixteen of each, made once per scan: made at each use they cost
// as much as the comparisons.
struct ListBytes {
#ifdef PLCHOOK_SSE2
  __m128i quote = _mm_set1_epi8('"');
  __m128i semicolon = _mm_set1_epi8(';');
  __m128i colon = _mm_set1_epi8(':');
  __m128i space = _mm_set1_epi8(' ');
  __m128i tab = _mm_set1_epi8('\t');
  __m128i lineFeed = _mm_set1_epi8('\n');
  __m128i carriageReturn = _mm_set1_epi8('\r');
  __m128i belowZero = _mm_set1_epi8('0' - 1);
  __m128i aboveNine = _mm_set1_epi8('9' + 1);
#endif
};

// The first position from `p` on whose byte ends an entry's text, or the text's end.
std::size_t EntryTextEnd(std::string_view s, std::size_t p,
                         [[maybe_unused]] const ListBytes& bytes) noexcept {
#ifdef PLCHOOK_SSE2
  for (; p + 16 <= s.size(); p += 16) {
    const __m128i b = simd::Load(s.data() + p);
    const __m128i ends = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(b, bytes.quote), _mm_cmpeq_epi8(b, bytes.semicolon)),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, bytes.tab), _mm_cmpeq_epi8(b, bytes.lineFeed)),
                     _mm_cmpeq_epi8(b, bytes.carriageReturn)));
    const unsigned mask = simd::Mask(ends);
    if (mask != 0) return p + simd::LowestBit(mask);
  }
#endif
  while (p < s.size() && !EndsEntryText(s[p])) ++p;
  return p;
}

#ifdef PLCHOOK_SSE2
// What the sixteen bytes at an entry's start hold: blanks all through; or from `first`, the first
// byte that is not blank, digits and a colon, the entry's text beginning at `textStart`; or
// something the table has to look at from `first` on (digits running past the block included).
struct EntryStart {
  enum Kind : uint8_t { kAllBlank, kEntryNumber, kForTable } kind;
  unsigned first;
  unsigned textStart;
  unsigned textEnd;  // after a number, the first byte from textStart on that ends the text, or 16
};

EntryStart ReadEntryStart(const char* p, const ListBytes& bytes) noexcept {
  const __m128i b = simd::Load(p);
  const __m128i lineEnd =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, bytes.tab), _mm_cmpeq_epi8(b, bytes.lineFeed)),
                   _mm_cmpeq_epi8(b, bytes.carriageReturn));
  const unsigned blank = simd::Mask(_mm_or_si128(_mm_cmpeq_epi8(b, bytes.space), lineEnd));
  if (blank == 0xFFFFu) return {EntryStart::kAllBlank, 16, 16, 16};
  const unsigned first = simd::LowestBit(~blank & 0xFFFFu);
  const unsigned digit = simd::Mask(
      _mm_and_si128(_mm_cmpgt_epi8(b, bytes.belowZero), _mm_cmplt_epi8(b, bytes.aboveNine)));
  const unsigned afterDigits = ~digit & 0xFFFFu & (0xFFFFu << first);
  if ((digit >> first & 1u) == 0 || afterDigits == 0) {
    return {EntryStart::kForTable, first, first, 16};
  }
  const unsigned end = simd::LowestBit(afterDigits);
  const unsigned colon = simd::Mask(_mm_cmpeq_epi8(b, bytes.colon));
  if ((colon >> end & 1u) == 0) return {EntryStart::kForTable, first, first, 16};
  // Short entries end in the same sixteen bytes: their end is found without another load.
  const unsigned ends = simd::Mask(_mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(b, bytes.quote), _mm_cmpeq_epi8(b, bytes.semicolon)), lineEnd));
  const unsigned textEnd = simd::LowestBit((ends & (0xFFFFu << (end + 1))) | 0x10000u);
  return {EntryStart::kEntryNumber, first, end + 1, textEnd};
}
#endif

}  // namespace

bool CheckSelectText(const PragmaText& text, int32_t listStart, Rule& error) noexcept {
  if (listStart < 0) return false;
  const std::string_view s = text.text();
  // A table instead of branches on the state: a list of short entries changes state every few
  // bytes, and mispredicted branches were most of the scan's cost.
  static constexpr ByteClasses kClasses{};
  const ListBytes bytes;
  ListState state = kAfterSeparator;
  for (std::size_t p = static_cast<std::size_t>(listStart);;) {
#ifdef PLCHOOK_SSE2
    if (state <= kAfterLineEnd && p + 16 <= s.size()) {
      // An entry's start sixteen bytes at a time: the whitespace, the number and its colon.
      const EntryStart start = ReadEntryStart(s.data() + p, bytes);
      if (start.kind == EntryStart::kAllBlank) {
        p += 16;
        continue;
      }
      if (start.kind == EntryStart::kEntryNumber && state == kAfterSeparator) {
        if (start.textEnd < 16) {
          // The two usual ends of an entry without the table's step.
          const char end = s[p + start.textEnd];
          if (end == ';') {
            p += start.textEnd + 1;
            continue;
          }
          if (end == '"') return false;
          p += start.textEnd;
        } else {
          p = EntryTextEnd(s, p + 16, bytes);
        }
        state = kEntryText;
      } else {
        p += start.first;  // from the first byte that is not blank the table decides
      }
    }
#endif
    if (p >= s.size()) {
      // Every state treats the end as a syntax error; in an entry's text that is our own choice.
      error = Rule::kSelectTextSyntax;
      return true;
    }
    state = kNext[state][kClasses.of[static_cast<uint8_t>(s[p++])]];
    if (state == kEntryText) {
      // The rest of the entry's text in one go; the next step reads the byte that ends it.
      p = EntryTextEnd(s, p, bytes);
    } else if (state >= kListEnd) {
      if (state == kListEnd) return false;
      error = state == kSemicolonMissing ? Rule::kSelectTextSemicolon : Rule::kSelectTextSyntax;
      return true;
    }
  }
}

}  // namespace plchook::pragma
