#ifndef PLCHOOK_TOOLS_CODEPAGE_H
#define PLCHOOK_TOOLS_CODEPAGE_H

#include <cstddef>

// The ANSI code pages the native lint can stand in for, folded and decoded from tables made from
// the platform's own functions, so that its findings are the DLL's byte for byte.
namespace plchook::codepages {

struct Table;

// The table of ANSI code page `number`, null when there is none.
const Table* Find(unsigned number) noexcept;

// Raises text[0..length) to upper case in place as CharUpperBuffA does under that code page: a
// double-byte character is folded as one character; a lead byte without a valid trail byte stays
// as it is, and the byte after it is taken on its own.
void FoldToUpper(const Table& table, char* text, std::size_t length) noexcept;

// The Unicode character that begins at text[0..length) (length > 0), and how many bytes it takes
// (1 or 2). A byte or pair the code page has no character for is U+FFFD, one byte long.
struct Decoded {
  char32_t character;
  std::size_t length;
};
Decoded Decode(const Table& table, const char* text, std::size_t length) noexcept;

}  // namespace plchook::codepages

#endif
