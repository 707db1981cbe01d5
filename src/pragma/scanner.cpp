#include "pragma/scanner.h"

#include <limits>

#include "pragma/simd.h"

namespace plchook::pragma {

// FindKeys, with the set's internals at hand.
struct KeySearch {
  static KeyPositions Run(const PragmaText& text, const KeySet& set) noexcept;
};

namespace {

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

bool IsSign(char c) noexcept { return c == '+' || c == '-'; }

// The character at `p`, or NUL at the end: the end reads as one more "other" character.
char At(std::string_view s, std::size_t p) noexcept { return p < s.size() ? s[p] : '\0'; }

uint8_t ByteAt(std::string_view s, std::size_t p) noexcept { return static_cast<uint8_t>(s[p]); }

uint8_t AsciiUpper(uint8_t c) noexcept {
  return static_cast<uint8_t>(c - (static_cast<uint8_t>(c - 'a') < 26u ? 'a' - 'A' : 0));
}

// A key's end as the host's 32-bit position; a text that long cannot be asked about.
int32_t ToPosition(std::size_t end) noexcept {
  if (end > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return -1;
  return static_cast<int32_t>(end);
}

// The folded text from a position on, one byte per Next().
class FoldCursor {
 public:
  // Where `at` may lie inside a character, its boundaries are found from the nearest byte before it
  // that leads no character: such a byte ends one.
  FoldCursor(const PragmaText& text, std::size_t at) noexcept
      : text_(text.text()), table_(&text.fold()), position_(at) {
    if (at >= text_.size() || at == 0) return;
    std::size_t start = at;
    while (start > 0 && table_->row[ByteAt(text_, start - 1)] != 0) --start;
    std::size_t p = start;
    while (p < at) p += PairAt(p) != 0 ? 2 : 1;
    if (p > at) pendingTrail_ = PairAt(at - 1) & 0xFF;  // `at` is that character's trail byte
  }

  bool AtEnd() const noexcept { return position_ >= text_.size(); }

  // The folded byte at the cursor's position; not at the end.
  uint8_t Next() noexcept {
    if (pendingTrail_ >= 0) {
      const uint8_t trail = static_cast<uint8_t>(pendingTrail_);
      pendingTrail_ = -1;
      ++position_;
      return trail;
    }
    const uint16_t pair = PairAt(position_);
    if (pair != 0) {
      pendingTrail_ = pair & 0xFF;
      ++position_;
      return static_cast<uint8_t>(pair >> 8);
    }
    return table_->single[ByteAt(text_, position_++)];
  }

 private:
  // The folded double-byte character that begins at `p`, or 0.
  uint16_t PairAt(std::size_t p) const noexcept {
    const uint8_t row = table_->row[ByteAt(text_, p)];
    if (row == 0 || p + 1 >= text_.size()) return 0;
    return table_->pairs[row - 1][ByteAt(text_, p + 1)];
  }

  std::string_view text_;
  const FoldTable* table_;
  std::size_t position_;
  int pendingTrail_ = -1;
};

// Under a plain-ASCII table a match of an ASCII word can begin at a trail byte, but every byte
// after its first is a byte below 0x80 standing for itself: a trail byte would follow a lead byte,
// whose fold is never ASCII. So the rest is compared on the raw bytes, and only a first byte right
// after a possible lead byte needs the character boundaries.
uint8_t FirstFoldedForAscii(const PragmaText& text, std::size_t s) noexcept {
  const std::string_view raw = text.text();
  if (s > 0 && text.fold().row[ByteAt(raw, s - 1)] != 0) return FoldCursor(text, s).Next();
  // A byte above 0x7F stays above it, which is all a comparison with ASCII can tell.
  return AsciiUpper(ByteAt(raw, s));
}

// Whether raw[s + 1, s + size) raised as ASCII is upper[1, size); needs s + size <= raw's size.
bool RestMatches(std::string_view raw, std::size_t s, const char* upper,
                 std::size_t size) noexcept {
  for (std::size_t i = 1; i < size; ++i) {
    if (AsciiUpper(ByteAt(raw, s + i)) != static_cast<uint8_t>(upper[i])) return false;
  }
  return true;
}

// Whether the folded text at `s` begins with `word`, which is ASCII and upper case.
bool FoldedStartsWith(const PragmaText& text, std::size_t s, std::string_view word) noexcept {
  const std::string_view raw = text.text();
  if (s > raw.size() || word.size() > raw.size() - s) return false;
  if (word.empty()) return true;
  if (text.fold().plainAscii) {
    for (std::size_t i = 1; i < word.size(); ++i) {
      if (AsciiUpper(ByteAt(raw, s + i)) != static_cast<uint8_t>(word[i])) return false;
    }
    return FirstFoldedForAscii(text, s) == static_cast<uint8_t>(word[0]);
  }
  FoldCursor folded(text, s);
  for (char c : word) {
    if (folded.Next() != static_cast<uint8_t>(c)) return false;
  }
  return true;
}

// An optional sign and decimal digits from `start`, saturating at the 64-bit limits as a standard
// base-10 conversion does.
int64_t Convert(std::string_view s, std::size_t start) noexcept {
  std::size_t p = start;
  const bool negative = At(s, p) == '-';
  if (IsSign(At(s, p))) ++p;
  // The magnitude in 64 unsigned bits against constant limits: a 64-bit division is a library call
  // in a 32-bit build.
  constexpr uint64_t kMaxMagnitude = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  const uint64_t limit = negative ? kMaxMagnitude + 1 : kMaxMagnitude;
  const uint64_t cut = negative ? (kMaxMagnitude + 1) / 10 : kMaxMagnitude / 10;
  const unsigned lastDigit = negative ? (kMaxMagnitude + 1) % 10 : kMaxMagnitude % 10;
  uint64_t magnitude = 0;
  for (; p < s.size() && IsDigit(s[p]); ++p) {
    const unsigned digit = static_cast<unsigned>(s[p] - '0');
    if (magnitude > cut || (magnitude == cut && digit > lastDigit)) {
      magnitude = limit;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (!negative) return static_cast<int64_t>(magnitude);
  return magnitude == 0 ? 0 : -static_cast<int64_t>(magnitude - 1) - 1;
}

}  // namespace

int32_t FindKeyPos(const PragmaText& text, std::string_view key) noexcept {
  const std::size_t n = text.text().size();
  const std::size_t m = key.size();
  if (m == 0) return 0;
  if (m > n) return -1;
  bool asciiKey = true;
  for (char c : key) asciiKey = asciiKey && static_cast<uint8_t>(c) < 0x80;
  if (asciiKey && text.fold().plainAscii) {
    // As in FindKeys: the bytes after the first compare raw, the first by its character.
    const std::string_view raw = text.text();
    const uint8_t first = AsciiUpper(static_cast<uint8_t>(key[0]));
    const uint8_t last = AsciiUpper(static_cast<uint8_t>(key[m - 1]));
    for (std::size_t s = 0; s + m <= n; ++s) {
      if (m > 1 && AsciiUpper(ByteAt(raw, s + m - 1)) != last) continue;
      bool rest = true;
      for (std::size_t i = 1; rest && i < m; ++i) {
        rest = AsciiUpper(ByteAt(raw, s + i)) == AsciiUpper(static_cast<uint8_t>(key[i]));
      }
      if (rest && FirstFoldedForAscii(text, s) == first) return ToPosition(s + m);
    }
    return -1;
  }
  const PragmaText keyText(key, text.fold());
  FoldCursor start(text, 0);
  for (std::size_t s = 0; s + m <= n; ++s) {
    FoldCursor here = start;
    FoldCursor wanted(keyText, 0);
    std::size_t matched = 0;
    while (matched < m && here.Next() == wanted.Next()) ++matched;
    if (matched == m) return ToPosition(s + m);
    start.Next();
  }
  return -1;
}

KeyPositions KeySearch::Run(const PragmaText& text, const KeySet& set) noexcept {
  KeyPositions result;
  for (int32_t& at : result.at) at = -1;
  // Without plain ASCII folding the raw bytes tell nothing: every key gets a pass of its own.
  unsigned pending = text.fold().plainAscii ? set.filtered_ : 0u;
  for (std::size_t k = 0; k < set.count_; ++k) {
    if ((pending & (1u << k)) == 0) result.at[k] = FindKeyPos(text, set.keys_[k].text);
  }
  const std::string_view raw = text.text();
  const std::size_t n = raw.size();
  const uint8_t qualifier = static_cast<uint8_t>(set.qualifier_ | 0x20);
#ifdef PLCHOOK_SSE2
  const __m128i equals = _mm_set1_epi8('=');
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i lowerQualifier = _mm_set1_epi8(static_cast<char>(qualifier));
  const __m128i caseBit = _mm_set1_epi8(0x20);
#endif
  // Up to 32 positions a step: a bit for each '=' and each space before the qualifier, then the
  // keys anchored there whose three bytes before the anchor fit. Each key's candidates come in
  // the order of their start, so the first match is the first occurrence.
  for (std::size_t i = 0, step = 16; pending != 0 && i < n; i += step) {
    const bool wantEquals = (pending & set.equalsKeys_) != 0;
    const bool wantSpace = (pending & set.spaceKeys_) != 0;
    unsigned found = 0;
    step = 16;
#ifdef PLCHOOK_SSE2
    if (i + 33 <= n) {
      // Thirty-two at a time where they are there: half the steps and exits of the loop below.
      const __m128i low = simd::Load(raw.data() + i);
      const __m128i high = simd::Load(raw.data() + i + 16);
      if (wantEquals) {
        found = simd::Mask(_mm_cmpeq_epi8(low, equals)) | simd::Mask(_mm_cmpeq_epi8(high, equals))
                                                              << 16;
      }
      if (wantSpace) {
        const __m128i nextLow = _mm_or_si128(simd::Load(raw.data() + i + 1), caseBit);
        const __m128i nextHigh = _mm_or_si128(simd::Load(raw.data() + i + 17), caseBit);
        found |= simd::Mask(_mm_and_si128(_mm_cmpeq_epi8(low, space),
                                          _mm_cmpeq_epi8(nextLow, lowerQualifier))) |
                 simd::Mask(_mm_and_si128(_mm_cmpeq_epi8(high, space),
                                          _mm_cmpeq_epi8(nextHigh, lowerQualifier)))
                     << 16;
      }
      step = 32;
    } else if (i + 17 <= n) {
      const __m128i block = simd::Load(raw.data() + i);
      if (wantEquals) found = simd::Mask(_mm_cmpeq_epi8(block, equals));
      if (wantSpace) {
        const __m128i next = _mm_or_si128(simd::Load(raw.data() + i + 1), caseBit);
        found |= simd::Mask(
            _mm_and_si128(_mm_cmpeq_epi8(block, space), _mm_cmpeq_epi8(next, lowerQualifier)));
      }
    } else if (n >= 16) {
      // The last sixteen bytes, of which the block's are the top ones; the byte after the last
      // reads as 0, which is no letter.
      const __m128i block = simd::Load(raw.data() + n - 16);
      if (wantEquals) found = simd::Mask(_mm_cmpeq_epi8(block, equals));
      if (wantSpace) {
        const __m128i next = _mm_or_si128(_mm_srli_si128(block, 1), caseBit);
        found |= simd::Mask(
            _mm_and_si128(_mm_cmpeq_epi8(block, space), _mm_cmpeq_epi8(next, lowerQualifier)));
      }
      found >>= 16 - (n - i);
    } else
#endif
    {
      for (std::size_t b = 0; b < 16 && i + b < n; ++b) {
        const uint8_t c = ByteAt(raw, i + b);
        if ((c == '=' && wantEquals) || (c == ' ' && wantSpace && i + b + 1 < n &&
                                         (ByteAt(raw, i + b + 1) | 0x20) == qualifier)) {
          found |= 1u << b;
        }
      }
    }
    while (found != 0) {
      const std::size_t j = i + simd::LowestBit(found);
      found &= found - 1;
      if (j == 0) continue;
      const int anchor = ByteAt(raw, j) == '=' ? KeySet::kEquals : KeySet::kSpace;
      unsigned keys = set.byPrevious_[0][anchor][ByteAt(raw, j - 1)] & pending;
      if (j >= 2) keys &= set.byPrevious_[1][anchor][ByteAt(raw, j - 2)];
      if (j >= 3) keys &= set.byPrevious_[2][anchor][ByteAt(raw, j - 3)];
      while (keys != 0) {
        const unsigned k = simd::LowestBit(keys);
        keys &= keys - 1;
        const KeySet::Key& key = set.keys_[k];
        if (j < key.anchor) continue;
        const std::size_t size = key.text.size();
        const std::size_t s = j - key.anchor;
        bool rest;
#ifdef PLCHOOK_SSE2
        if (s + 16 <= n) {
          const __m128i bytes = _mm_or_si128(simd::Load(raw.data() + s), simd::Load(key.caseBits));
          const unsigned same = simd::Mask(_mm_cmpeq_epi8(bytes, simd::Load(key.lower)));
          // The first byte compares raw too, unless a lead byte before it may make it a trail byte.
          if (s == 0 || text.fold().row[ByteAt(raw, s - 1)] == 0) {
            const unsigned all = key.restBits | 1u;
            if ((same & all) == all) {
              result.at[k] = ToPosition(s + size);
              pending &= ~(1u << k);
            }
            continue;
          }
          rest = (same & key.restBits) == key.restBits;
        } else
#endif
        {
          if (s + size > n) {
            pending &= ~(1u << k);  // every later start lies further right
            continue;
          }
          rest = RestMatches(raw, s, key.upper, size);
        }
        if (rest && FirstFoldedForAscii(text, s) == static_cast<uint8_t>(key.upper[0])) {
          result.at[k] = ToPosition(s + size);
          pending &= ~(1u << k);
        }
      }
    }
  }
  return result;
}

KeyPositions FindKeys(const PragmaText& text, const KeySet& keys) noexcept {
  return KeySearch::Run(text, keys);
}

bool ParseBoolValue(const PragmaText& text, int32_t& position, int64_t& value) noexcept {
  if (position < 0) return false;
  const std::size_t p = static_cast<std::size_t>(position);
  if (FoldedStartsWith(text, p, "TRUE")) {
    value = 1;
    position += 3;
    return true;
  }
  if (FoldedStartsWith(text, p, "FALSE")) {
    value = 0;
    position += 4;
    return true;
  }
  return false;
}

NumberValue detail::ReadValue(const PragmaText& text, std::size_t start) noexcept {
  // The reader's states (start, quoted, signed, digits) written out in the order they can follow
  // one another, so that reading a value costs a few predictable branches.
  constexpr NumberValue kMalformed = {ValueKind::kMalformed, 0};
  const std::string_view s = text.text();
  std::size_t p = start;
  std::size_t valueStart = p;
  const bool quoted = At(s, p) == '"';
  if (quoted) {
    valueStart = ++p;
    if (At(s, p) == '"') return {ValueKind::kEmptyQuotes, 0};
  }
  const char first = At(s, p);
  const bool sign = IsSign(first);
  if (sign) ++p;
  if (IsDigit(At(s, p))) {
    // Nine digits fit 32 bits, read as they are scanned; a longer number, rare, is converted again.
    const std::size_t digitsStart = p;
    const std::size_t shortEnd = s.size() - p > 9 ? p + 9 : s.size();
    uint32_t magnitude = 0;
    for (; p < shortEnd && IsDigit(s[p]); ++p) {
      magnitude = magnitude * 10 + static_cast<uint32_t>(s[p] - '0');
    }
    const bool longNumber = p == digitsStart + 9 && IsDigit(At(s, p));
    while (IsDigit(At(s, p))) ++p;
    if (quoted && At(s, p) != '"') return kMalformed;
    if (longNumber) return {ValueKind::kRead, Convert(s, valueStart)};
    const int64_t value = static_cast<int64_t>(magnitude);
    return {ValueKind::kRead, first == '-' ? -value : value};
  }
  if (sign) return kMalformed;
  int32_t at = static_cast<int32_t>(p);
  int64_t keyword = 0;
  if (!ParseBoolValue(text, at, keyword)) return kMalformed;
  // Quoted, the keyword must be followed by its closing quote.
  if (quoted && At(s, static_cast<std::size_t>(at) + 1) != '"') {
    return {ValueKind::kUnclosedBoolean, keyword};
  }
  return {ValueKind::kRead, keyword};
}

}  // namespace plchook::pragma
