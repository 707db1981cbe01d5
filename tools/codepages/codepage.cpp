/*
 * Converts text between an ANSI code page and Unicode by lookup in tables compiled in from the two
 * .inc files. A nonzero fold row marks a lead byte, and row - 1 picks its table of trail bytes;
 * decoding and encoding both rest on that numbering. Encoder inverts the tables once, so each
 * Append is one hash lookup.
 */
#include "codepage.h"

#include <cstdint>

namespace plchook::codepages {
namespace {

namespace cp1252 {
#include "codepage_1252.inc"
}  // namespace cp1252
namespace cp932 {
#include "codepage_932.inc"
}  // namespace cp932

static_assert(cp1252::kFold.plainAscii && cp932::kFold.plainAscii);

const CodePage kCodePages[] = {
    {cp1252::kCodePage, cp1252::kFold, cp1252::kSingleCharacters, cp1252::kPairCharacters},
    {cp932::kCodePage, cp932::kFold, cp932::kSingleCharacters, cp932::kPairCharacters},
};

}  // namespace

const CodePage* Find(unsigned number) noexcept {
  for (const CodePage& codePage : kCodePages) {
    if (codePage.number == number) return &codePage;
  }
  return nullptr;
}

Decoded Decode(const CodePage& codePage, const char* text, std::size_t length) noexcept {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const uint8_t row = codePage.fold.row[bytes[0]];
  // A lead byte cut off by the end, or followed by a byte that forms no pair, falls through and
  // takes one byte, so the next byte is decoded afresh.
  if (row != 0 && length >= 2) {
    if (const char16_t pair = codePage.pairCharacters[row - 1][bytes[1]]; pair != 0) {
      return {pair, 2};
    }
  }
  const char16_t single = codePage.singleCharacters[bytes[0]];
  // Byte 0 is a real character whose entry is also 0, hence the extra test.
  return {single != 0 || bytes[0] == 0 ? char32_t{single} : char32_t{0xFFFD}, 1};
}

std::string ToUtf8(const CodePage& codePage, std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Decoded decoded = Decode(codePage, text.data() + i, text.size() - i);
    const char32_t c = decoded.character;
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes suffice, as table entries are 16 bits wide: U+3042 gives E3 81 82.
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
    i += decoded.length;
  }
  return utf8;
}

Encoder::Encoder(const CodePage& codePage) {
  for (unsigned lead = 0; lead < 256; ++lead) {
    const uint8_t row = codePage.fold.row[lead];
    if (row == 0) {
      if (const char16_t c = codePage.singleCharacters[lead]; c != 0 || lead == 0) {
        bytes_.emplace(c, static_cast<std::uint16_t>(lead));
      }
      continue;
    }
    for (unsigned trail = 0; trail < 256; ++trail) {
      if (const char16_t c = codePage.pairCharacters[row - 1][trail]; c != 0) {
        // emplace keeps an existing key, so with ascending loops the lowest spelling stays.
        bytes_.emplace(c, static_cast<std::uint16_t>(lead << 8 | trail));
      }
    }
  }
}

bool Encoder::Append(char32_t c, std::string& out) const {
  const auto found = bytes_.find(c);
  if (found == bytes_.end()) return false;
  // The lead byte goes first: 0x82A0 is appended as 82, then A0.
  if (found->second > 0xFF) out += static_cast<char>(found->second >> 8);
  out += static_cast<char>(found->second & 0xFF);
  return true;
}

}  // namespace plchook::codepages
