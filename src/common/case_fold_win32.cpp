#include <windows.h>

#include <atomic>

#include "case_fold.h"

namespace plchook {
namespace {

// Lead bytes lie between 0x81 and 0xFE in every double-byte code page.
constexpr int kMaxLeadBytes = 126;

uint16_t gPairs[kMaxLeadBytes][256];
FoldTable gTable;
INIT_ONCE gOnce = INIT_ONCE_STATIC_INIT;

bool IsCharacter(const char* bytes, int length) noexcept {
  WCHAR wide[2];
  return ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, length, wide, 2) == 1;
}

// Every character folded on its own by CharUpperBuffA, once: about 2 ms under code page 932.
// Where the upper case does not fit the character's bytes (never in code pages 1252 and 932), the
// character stays as it is.
BOOL CALLBACK Build(INIT_ONCE*, void*, void**) noexcept {
  const UINT codePage = ::GetACP();
  int rows = 0;
  for (int b = 0; b < 256; ++b) {
    gTable.single[b] = static_cast<uint8_t>(b);
    if (b != 0 && ::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(b)) && rows < kMaxLeadBytes) {
      gTable.row[b] = static_cast<uint8_t>(++rows);
    }
  }
  for (int b = 1; b < 256; ++b) {
    if (gTable.row[b] != 0) continue;
    char c = static_cast<char>(b);
    if (::CharUpperBuffA(&c, 1) == 1 && gTable.row[static_cast<uint8_t>(c)] == 0) {
      gTable.single[b] = static_cast<uint8_t>(c);
    }
  }
  for (int lead = 1; lead < 256; ++lead) {
    if (gTable.row[lead] == 0) continue;
    uint16_t* folded = gPairs[gTable.row[lead] - 1];
    for (int trail = 1; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      if (!IsCharacter(pair, 2)) continue;
      char upper[2] = {pair[0], pair[1]};
      const bool fits = ::CharUpperBuffA(upper, 2) == 2 &&
                        gTable.row[static_cast<uint8_t>(upper[0])] != 0 && IsCharacter(upper, 2);
      const char* result = fits ? upper : pair;
      folded[trail] = static_cast<uint16_t>(static_cast<uint8_t>(result[0]) << 8 |
                                            static_cast<uint8_t>(result[1]));
    }
  }
  gTable.pairs = rows != 0 ? gPairs : nullptr;
  gTable.plainAscii = PlainAscii(gTable);
  return TRUE;
}

}  // namespace

const FoldTable& ProcessFoldTable() noexcept {
  // Asking the once-object costs a call into the system on every check; after the first, a look at
  // the flag it leaves is enough.
  static std::atomic<bool> built{false};
  if (!built.load(std::memory_order_acquire)) {
    ::InitOnceExecuteOnce(&gOnce, Build, nullptr, nullptr);
    built.store(true, std::memory_order_release);
  }
  return gTable;
}

}  // namespace plchook
