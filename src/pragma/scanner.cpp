#include "pragma/scanner.h"

#include <limits>

#include "pragma/simd.h"

namespace plchook::pragma {

namespace {

using key_filter::AsciiUpper;

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

bool IsSign(char c) noexcept { return c == '+' || c == '-'; }

// The character at `p`, or NUL at the end: the end reads as one more "other" character.
char At(std::string_view s, std::size_t p) noexcept { return p < s.size() ? s[p] : '\0'; }

uint8_t ByteAt(std::string_view s, std::size_t p) noexcept { return static_cast<uint8_t>(s[p]); }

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
    // As in KeySet::Find: the bytes after the first compare raw, the first by its character.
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

KeyPositions KeySet::FindEach(const PragmaText& text) const noexcept {
  KeyPositions result;
  for (std::size_t k = 0; k < KeyPositions::kMaxKeys; ++k) {
    result.at[k] = k < count_ ? FindKeyPos(text, keys_[k].text) : -1;
  }
  return result;
}

KeyPositions KeySet::Find(const PragmaText& text) const noexcept {
  // Without plain ASCII folding the raw bytes tell nothing.
  if (!text.fold().plainAscii) return FindEach(text);
  KeyPositions result;
  for (int32_t& at : result.at) at = -1;
  const unsigned all = (1u << count_) - 1;
  for (unsigned alone = all & ~filtered_; alone != 0; alone &= alone - 1) {
    const unsigned k = simd::LowestBit(alone);
    result.at[k] = FindKeyPos(text, keys_[k].text);
  }
  const std::string_view raw = text.text();
  const std::size_t n = raw.size();
  const uint8_t qualifier = static_cast<uint8_t>(qualifier_ | 0x20);
  // The anchors a block at a time, then the keys anchored there whose three bytes before the anchor
  // fit. Each key's candidates come in the order of their start, so the first match is the first
  // occurrence.
  unsigned pending = filtered_;
  for (std::size_t i = 0; pending != 0 && i < n;) {
    const key_filter::Block block = key_filter::FindAnchors(
        raw, i, {(pending & equalsKeys_) != 0, (pending & spaceKeys_) != 0, qualifier});
    for (uint32_t found = block.found; found != 0; found &= found - 1) {
      const std::size_t j = block.start + simd::LowestBit(found);
      if (j == 0) continue;
      const int anchor = ByteAt(raw, j) == '=' ? kEquals : kSpace;
      unsigned keys = byPrevious_[0][anchor][ByteAt(raw, j - 1)] & pending;
      if (j >= 2) keys &= byPrevious_[1][anchor][ByteAt(raw, j - 2)];
      if (j >= 3) keys &= byPrevious_[2][anchor][ByteAt(raw, j - 3)];
      for (; keys != 0; keys &= keys - 1) {
        const unsigned k = simd::LowestBit(keys);
        const Key& key = keys_[k];
        if (j < key.anchor) continue;
        const std::size_t s = j - key.anchor;
        if (s + key.text.size() > n) {
          pending &= ~(1u << k);  // every later start lies further right
          continue;
        }
        const unsigned same = key_filter::SameBytes(raw, s, key.pattern);
        if ((same | 1u) != key.pattern.bits) continue;
        // The first byte compares raw too, unless a lead byte before it may make it a trail byte.
        const bool first =
            s == 0 || text.fold().row[ByteAt(raw, s - 1)] == 0
                ? (same & 1u) != 0
                : FirstFoldedForAscii(text, s) == AsciiUpper(static_cast<uint8_t>(key.text[0]));
        if (first) {
          result.at[k] = ToPosition(s + key.text.size());
          pending &= ~(1u << k);
        }
      }
    }
    i = block.start + block.width;
  }
  return result;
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
