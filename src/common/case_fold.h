#ifndef PLCHOOK_COMMON_CASE_FOLD_H
#define PLCHOOK_COMMON_CASE_FOLD_H

#include <cstddef>
#include <cstdint>

namespace plchook {

// How a code page raises letters to upper case, as tables that fold one character at a time and
// keep the byte length. A character is one byte, or in a double-byte code page a lead byte followed
// by a trail byte that together are a character of the code page; a lead byte without such a trail
// byte is a character of its own and stays as it is. A double-byte character folds as a whole, so a
// trail byte is never raised on its own, and the folded character may have another lead byte.
//
// Plain data, so that a table made elsewhere can be compiled in.
struct FoldTable {
  // The folded byte of each character of one byte; a lead byte maps to itself.
  uint8_t single[256];
  // For a lead byte, 1 + its row in `pairs`; 0 for every byte that leads no character.
  uint8_t row[256];
  // By row, then trail byte: the folded character, lead byte in the high half, or 0 when lead and
  // trail are no character. Null in a single-byte code page.
  const uint16_t (*pairs)[256];
  // Bytes below 0x80 are characters of their own, folded as ASCII (a-z to A-Z); nothing else folds
  // into them but a trail byte, as part of its character. The checker's fast path relies on this.
  bool plainAscii;
};

// Whether `table` deserves its `plainAscii` flag; for whoever fills a table.
constexpr bool PlainAscii(const FoldTable& table) noexcept {
  for (int b = 0; b < 256; ++b) {
    const int up = table.single[b];
    if (b < 0x80) {
      const int ascii = (b >= 'a' && b <= 'z') ? b - ('a' - 'A') : b;
      if (table.row[b] != 0 || up != ascii) return false;
    } else if (up < 0x80) {
      return false;
    }
    if (table.row[b] != 0) {
      for (int t = 0; t < 256; ++t) {
        const int pair = table.pairs[table.row[b] - 1][t];
        if (pair != 0 && (pair >> 8) < 0x80) return false;
      }
    }
  }
  return true;
}

// The folding of the process: in the DLL the ANSI code page's, made once from CharUpperBuffA;
// in the portable build ASCII's.
const FoldTable& ProcessFoldTable() noexcept;

// Folds text[0..length) in place by `table`, one character at a time.
inline void FoldToUpper(char* text, std::size_t length, const FoldTable& table) noexcept {
  for (std::size_t i = 0; i < length; ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    const uint8_t row = table.row[c];
    if (row != 0 && i + 1 < length) {
      const uint16_t pair = table.pairs[row - 1][static_cast<uint8_t>(text[i + 1])];
      if (pair != 0) {
        text[i] = static_cast<char>(pair >> 8);
        text[++i] = static_cast<char>(pair & 0xFF);
        continue;
      }
    }
    text[i] = static_cast<char>(table.single[c]);
  }
}

inline void FoldToUpper(char* text, std::size_t length) noexcept {
  FoldToUpper(text, length, ProcessFoldTable());
}

}  // namespace plchook

#endif
