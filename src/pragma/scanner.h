#ifndef PLCHOOK_PRAGMA_SCANNER_H
#define PLCHOOK_PRAGMA_SCANNER_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "case_fold.h"
#include "pragma/key_filter.h"

namespace plchook::pragma {

// A pragma text and the folding its keys are found under. Positions are byte indexes into the
// text. "The folded text" below is the text folded as a whole by the table (same length, so its
// positions are the text's); it is never made: bytes are folded where they are compared.
class PragmaText {
 public:
  explicit PragmaText(std::string_view text, const FoldTable& fold = ProcessFoldTable()) noexcept
      : text_(text), fold_(&fold) {}

  std::string_view text() const noexcept { return text_; }
  const FoldTable& fold() const noexcept { return *fold_; }

 private:
  std::string_view text_;
  const FoldTable* fold_;
};

// The position just after the first occurrence of the folded `key` in the folded text, or -1. A
// plain substring search: `subindex=` is found inside `basesubindex=`, and an occurrence may begin
// at a trail byte. Costs up to the text's length times the key's; the checker uses a KeySet.
int32_t FindKeyPos(const PragmaText& text, std::string_view key) noexcept;

// FindKeyPos of every key of a KeySet, by the key's index in the set.
struct KeyPositions {
  static constexpr std::size_t kMaxKeys = 16;
  int32_t at[kMaxKeys];
};

// A fixed set of up to 16 keys, found in one pass over the text. A key of 2 to 16 ASCII bytes with
// an '=' after its first byte, or else a space followed by a letter (the same letter for every
// such key), is found through that byte; any other key costs a FindKeyPos pass of its own.
class KeySet {
 public:
  template <std::size_t N>
  constexpr explicit KeySet(const std::string_view (&keys)[N]) noexcept {
    static_assert(N <= KeyPositions::kMaxKeys, "too many keys for one set");
    for (std::size_t i = 0; i < N; ++i) Add(keys[i]);
  }

  constexpr std::size_t size() const noexcept { return count_; }
  constexpr std::string_view operator[](std::size_t k) const noexcept { return keys_[k].text; }

  KeyPositions Find(const PragmaText& text) const noexcept;
  // The same, a FindKeyPos pass for each key: what Find must agree with, and where the raw bytes
  // tell nothing.
  KeyPositions FindEach(const PragmaText& text) const noexcept;

 private:
  enum Anchor : uint8_t { kEquals, kSpace };

  struct Key {
    std::string_view text;
    key_filter::Pattern pattern;  // of a key found through its anchor
    uint8_t anchor = 0;           // offset of the '=' or the space
  };

  static constexpr char Upper(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
  }
  static constexpr bool IsLetter(char c) noexcept { return Upper(c) >= 'A' && Upper(c) <= 'Z'; }

  constexpr void Add(std::string_view text) noexcept {
    const std::size_t index = count_++;
    Key& key = keys_[index];
    key.text = text;
    if (text.size() < 2 || text.size() > key_filter::Pattern::kMaxSize) return;
    std::size_t equals = 0;
    std::size_t space = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (static_cast<unsigned char>(c) >= 0x80) return;
      if (i == 0) continue;
      if (c == '=' && equals == 0) equals = i;
      if (c == ' ' && space == 0 && i + 1 < text.size() && IsLetter(text[i + 1]) &&
          (qualifier_ == 0 || qualifier_ == Upper(text[i + 1]))) {
        space = i;
      }
    }
    const Anchor anchor = equals != 0 ? kEquals : kSpace;
    const std::size_t at = equals != 0 ? equals : space;
    if (at == 0) return;
    if (anchor == kSpace) qualifier_ = Upper(text[at + 1]);
    key.pattern = key_filter::Pattern(text);
    key.anchor = static_cast<uint8_t>(at);
    const uint16_t bit = static_cast<uint16_t>(1u << index);
    filtered_ |= bit;
    (anchor == kEquals ? equalsKeys_ : spaceKeys_) |= bit;
    // The three bytes before the anchor, where they lie inside the key after its first byte; the
    // first may be a trail byte and compares by its character, so every byte may stand there, as
    // before the key.
    for (std::size_t back = 1; back <= kFilteredBefore; ++back) {
      for (int b = 0; b < 256; ++b) {
        if (back >= at || Upper(static_cast<char>(b)) == Upper(text[at - back])) {
          byPrevious_[back - 1][anchor][b] |= bit;
        }
      }
    }
  }

  Key keys_[KeyPositions::kMaxKeys] = {};
  std::size_t count_ = 0;
  uint16_t filtered_ = 0;  // the keys found through their anchor
  uint16_t equalsKeys_ = 0;
  uint16_t spaceKeys_ = 0;
  char qualifier_ = 0;  // the letter after the space of space-anchored keys, upper case
  static constexpr std::size_t kFilteredBefore = 3;
  // By distance before the anchor (1 to 3), anchor, then the byte there in the text: the keys an
  // anchor there may belong to.
  uint16_t byPrevious_[kFilteredBefore][2][256] = {};
};

// TRUE (value 1) or FALSE (value 0) at `position` in the folded text, compared by their beginning
// only, so TRUEX is TRUE. On a match `position` moves to the keyword's last letter; otherwise
// nothing changes.
bool ParseBoolValue(const PragmaText& text, int32_t& position, int64_t& value) noexcept;

// What reading the value after a key gave.
enum class ValueKind : uint8_t {
  kRead,             // a number, or a boolean read as 1 or 0
  kAbsent,           // the key is not in the text
  kEmptyQuotes,      // "" after the key
  kUnclosedBoolean,  // a quoted TRUE or FALSE without its closing quote right after it
  kMalformed,        // anything else that is neither number nor boolean
};

struct NumberValue {
  ValueKind kind;
  // When read, the value; after an unclosed boolean, the keyword's value all the same; else 0.
  int64_t value;
};

namespace detail {
NumberValue ReadValue(const PragmaText& text, std::size_t start) noexcept;
}

// The number or boolean at `start`, which is where a key ends (a FindKeyPos result; -1 is an absent
// key): digits with an optional sign, or a boolean, plain or in double quotes. No whitespace is
// skipped; a number beyond 64 bits saturates.
inline NumberValue ParseNumberValueAt(const PragmaText& text, int32_t start) noexcept {
  if (start < 0) return {ValueKind::kAbsent, 0};
  // Most values are a few plain digits: read where they are asked for, without a call.
  const std::string_view s = text.text();
  const std::size_t first = static_cast<std::size_t>(start);
  if (first < s.size()) {
    const std::size_t shortEnd = s.size() - first > 9 ? first + 9 : s.size();
    uint32_t magnitude = 0;
    std::size_t p = first;
    for (; p < shortEnd && static_cast<unsigned char>(s[p] - '0') < 10u; ++p) {
      magnitude = magnitude * 10 + static_cast<uint32_t>(s[p] - '0');
    }
    if (p != first && (p < shortEnd || p == s.size())) {
      return {ValueKind::kRead, static_cast<int64_t>(magnitude)};
    }
  }
  return detail::ReadValue(text, first);
}

// The value after the first occurrence of `key`.
inline NumberValue ParseNumberValue(const PragmaText& text, std::string_view key) noexcept {
  return ParseNumberValueAt(text, FindKeyPos(text, key));
}

}  // namespace plchook::pragma

#endif
