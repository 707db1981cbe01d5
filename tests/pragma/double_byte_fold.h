// A double-byte folding built by hand after code page 932, for the parts the tests use: lead bytes
// 0x81-0x9F and 0xE0-0xFC, trail bytes 0x40-0x7E and 0x80-0xFC, rows 0x85 and 0x86 without
// characters; full-width a-z (82 81-82 9A) and Cyrillic lower case (84 70-84 91, without 84 7F)
// raised, every other character as it is. The Windows tests check the same cases against the real
// code page.
#ifndef PLCHOOK_TESTS_PRAGMA_DOUBLE_BYTE_FOLD_H
#define PLCHOOK_TESTS_PRAGMA_DOUBLE_BYTE_FOLD_H

#include <cstdint>

#include "case_fold.h"

namespace plchook_test {

inline const plchook::FoldTable& DoubleByteFold() {
  static uint16_t pairs[60][256] = {};
  static const plchook::FoldTable table = [] {
    plchook::FoldTable t{};
    int rows = 0;
    for (int b = 0; b < 256; ++b) {
      t.single[b] = static_cast<uint8_t>(b >= 'a' && b <= 'z' ? b - ('a' - 'A') : b);
      const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
      if (!lead) continue;
      t.row[b] = static_cast<uint8_t>(++rows);
      if (b == 0x85 || b == 0x86) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        int folded = b << 8 | trail;
        if (b == 0x82 && trail >= 0x81 && trail <= 0x9A) folded -= 0x21;
        if (b == 0x84 && trail >= 0x70 && trail <= 0x7E) folded -= 0x30;
        if (b == 0x84 && trail >= 0x80 && trail <= 0x91) folded -= 0x31;
        pairs[rows - 1][trail] = static_cast<uint16_t>(folded);
      }
    }
    t.pairs = pairs;
    t.plainAscii = plchook::PlainAscii(t);
    return t;
  }();
  return table;
}

// The same with one byte above 0x7F that folds into ASCII, as dotless i (FD) is raised to I under
// code page 1254: not plain ASCII, so the searches take their general path through double-byte
// characters.
inline const plchook::FoldTable& DoubleByteFoldIntoAscii() {
  static const plchook::FoldTable table = [] {
    plchook::FoldTable t = DoubleByteFold();
    t.single[0xFD] = 'I';
    t.plainAscii = plchook::PlainAscii(t);
    return t;
  }();
  return table;
}

}  // namespace plchook_test

#endif
