#include "codepage.h"

#include <algorithm>

namespace plchook::codepages {

struct Table {
  unsigned number;
  bool doubleByte;
  const unsigned char* lead;       // [256]: nonzero for a lead byte
  const unsigned char* upper;      // [256]: single bytes folded
  const char16_t* single;          // [256]: a single byte's character, 0 when none
  const unsigned char* leadRow;    // [256]: a lead byte's row of `pairs`
  const char16_t (*pairs)[256];    // a pair's character, 0 when none
  const unsigned short* foldFrom;  // sorted
  const unsigned short* foldTo;
  int foldCount;
};

namespace {

namespace cp1252 {
#include "codepage_1252.inc"
}  // namespace cp1252
namespace cp932 {
#include "codepage_932.inc"
}  // namespace cp932

#define PLCHOOK_TABLE(ns)                                                                          \
  Table {                                                                                          \
    ns::kCodePage, ns::kDoubleByte, ns::kLead, ns::kUpper, ns::kSingle, ns::kLeadRow, ns::kDouble, \
        ns::kFoldFrom, ns::kFoldTo, ns::kFoldCount                                                 \
  }
constexpr Table kTables[] = {PLCHOOK_TABLE(cp1252), PLCHOOK_TABLE(cp932)};
#undef PLCHOOK_TABLE

constexpr char16_t kReplacement = 0xFFFD;

// The character of the pair at text[0..1], 0 when text[0] is no lead byte or the pair none.
char16_t PairCharacter(const Table& table, const unsigned char* text, std::size_t length) noexcept {
  if (!table.doubleByte || length < 2 || table.lead[text[0]] == 0) return 0;
  return table.pairs[table.leadRow[text[0]]][text[1]];
}

}  // namespace

const Table* Find(unsigned number) noexcept {
  for (const Table& table : kTables) {
    if (table.number == number) return &table;
  }
  return nullptr;
}

void FoldToUpper(const Table& table, char* text, std::size_t length) noexcept {
  auto* bytes = reinterpret_cast<unsigned char*>(text);
  for (std::size_t i = 0; i < length;) {
    if (PairCharacter(table, bytes + i, length - i) != 0) {
      const unsigned short pair = static_cast<unsigned short>((bytes[i] << 8) | bytes[i + 1]);
      const unsigned short* end = table.foldFrom + table.foldCount;
      const unsigned short* found = std::lower_bound(table.foldFrom, end, pair);
      if (found != end && *found == pair) {
        const unsigned short to = table.foldTo[found - table.foldFrom];
        bytes[i] = static_cast<unsigned char>(to >> 8);
        bytes[i + 1] = static_cast<unsigned char>(to & 0xFF);
      }
      i += 2;
    } else {
      bytes[i] = table.upper[bytes[i]];
      ++i;
    }
  }
}

Decoded Decode(const Table& table, const char* text, std::size_t length) noexcept {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (const char16_t pair = PairCharacter(table, bytes, length); pair != 0) return {pair, 2};
  const char16_t single = table.single[bytes[0]];
  return {single != 0 || bytes[0] == 0 ? single : kReplacement, 1};
}

}  // namespace plchook::codepages
