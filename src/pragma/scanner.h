#ifndef PLCHOOK_PRAGMA_SCANNER_H
#define PLCHOOK_PRAGMA_SCANNER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace plchook::pragma {

// What a failed ParseNumberValue leaves in its value: kValueAbsent when the key is not in the
// text; any other status (0 or 1) means the key is there with a malformed value.
constexpr int64_t kValueAbsent = 2;

// A pragma text beside its upper-case copy of the same byte length, folded once per check so that
// no key search copies or allocates. Positions found in the copy are used in the text itself.
class FoldedText {
 public:
  explicit FoldedText(std::string_view text);
  FoldedText(const FoldedText&) = delete;
  FoldedText& operator=(const FoldedText&) = delete;

  std::string_view text() const noexcept { return text_; }
  std::string_view upper() const noexcept { return std::string_view(upper_, text_.size()); }

 private:
  // Typical pragmas are a few hundred bytes; only longer ones cost one allocation.
  static constexpr std::size_t kInlineSize = 1024;

  std::string_view text_;
  std::unique_ptr<char[]> heap_;
  char* upper_;
  char inline_[kInlineSize];
};

// A key's upper-case copy. Implicit, so that a literal serves as a key; the checker folds its own
// keys once and reuses them.
class FoldedKey {
 public:
  FoldedKey(std::string_view key) noexcept;  // NOLINT(google-explicit-constructor)
  FoldedKey(const char* key) noexcept        // NOLINT(google-explicit-constructor)
      : FoldedKey(std::string_view(key)) {}

  std::string_view key() const noexcept { return key_; }
  // False for a key longer than the inline copy holds; FindKeyPos folds such a key itself.
  bool folded() const noexcept { return folded_; }
  std::string_view upper() const noexcept {
    return folded_ ? std::string_view(upper_, key_.size()) : std::string_view();
  }

 private:
  static constexpr std::size_t kInlineSize = 32;

  std::string_view key_;
  bool folded_;
  char upper_[kInlineSize];
};

// The position just after the first occurrence of `key` in the text, whatever the case of either,
// or -1. A plain substring search: `subindex=` is found inside `basesubindex=`.
int32_t FindKeyPos(const FoldedText& text, const FoldedKey& key);

// TRUE (value 1) or FALSE (value 0) at `position`, compared by their beginning only, so TRUEX is
// TRUE. On a match `position` moves to the keyword's last letter; otherwise nothing changes.
bool ParseBoolValue(const FoldedText& text, int32_t& position, int64_t& value) noexcept;

// The number or boolean right after `key`, plain or in double quotes. False leaves a status in
// `value`: kValueAbsent, or 0/1 for a malformed value. No whitespace is skipped.
bool ParseNumberValue(const FoldedText& text, const FoldedKey& key, int64_t& value);

}  // namespace plchook::pragma

#endif
