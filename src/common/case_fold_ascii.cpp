/*
 * Serves a fold table built at compile time that raises only a-z.
 */
#include "case_fold.h"

namespace plchook {
namespace {

constexpr FoldTable MakeAsciiTable() noexcept {
  // Zeroed rows mean no byte leads a pair, so the null `pairs` is never read.
  FoldTable table{};
  for (int b = 0; b < 256; ++b) {
    table.single[b] = static_cast<uint8_t>((b >= 'a' && b <= 'z') ? b - ('a' - 'A') : b);
  }
  table.plainAscii = PlainAscii(table);
  return table;
}

constexpr FoldTable kAscii = MakeAsciiTable();
static_assert(kAscii.plainAscii);

}  // namespace

const FoldTable& ProcessFoldTable() noexcept { return kAscii; }

}  // namespace plchook
