#ifndef PLCHOOK_TOOLS_CODEPAGE_H
#define PLCHOOK_TOOLS_CODEPAGE_H

#include <cstddef>
#include <string>
#include <string_view>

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

}  // namespace plchook::codepages

#endif
