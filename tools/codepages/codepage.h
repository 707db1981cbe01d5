#ifndef PLCHOOK_TOOLS_CODEPAGE_H
#define PLCHOOK_TOOLS_CODEPAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "case_fold.h"

// The ANSI code pages the native lint stands in for: the DLL's folding and the characters of the
// code page, from tables made on the platform, so that its findings are the DLL's byte for byte.
namespace plchook::codepages {

struct CodePage {
  unsigned number;
  const FoldTable& fold;
  const char16_t* singleCharacters;       // [256]: 0 where a byte is no character
  const char16_t (*pairCharacters)[256];  // by the fold table's row, then trail byte
};

// Code page `number`, null when there is no table for it.
const CodePage* Find(unsigned number) noexcept;

// The Unicode character that begins text[0..length) (length > 0) and how many bytes it takes. A
// byte the code page has no character for, a lead byte among them, is U+FFFD, one byte long.
struct Decoded {
  char32_t character;
  std::size_t length;
};
Decoded Decode(const CodePage& codePage, const char* text, std::size_t length) noexcept;

// `text` in the code page as UTF-8, character by character as Decode reads it.
std::string ToUtf8(const CodePage& codePage, std::string_view text);

// The code page's bytes for the characters it holds: Decode the other way. A character with
// more than one spelling takes the first in byte order.
class Encoder {
 public:
  explicit Encoder(const CodePage& codePage);
  // Appends the bytes of `c`; false when the code page has no character for it.
  bool Append(char32_t c, std::string& out) const;

 private:
  std::unordered_map<char32_t, std::uint16_t> bytes_;  // one byte, or lead << 8 | trail
};

}  // namespace plchook::codepages

#endif
