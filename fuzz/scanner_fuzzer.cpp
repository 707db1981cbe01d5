// Arbitrary bytes as an IEC source: the scanner must find what the byte-at-a-time scanner finds,
// with every block skip this machine runs, under 1252 and a double-byte code page, comments
// nested or not. The text is an exact copy on the heap, so that reading past it is an overflow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "lint/scanner_reference.h"
#include "source_blocks.h"

namespace {

namespace blocks = plchook::lint::blocks;

bool Same(const plchook::lint::SourceScan& a, const plchook::lint::SourceScan& b) {
  if (a.pragmas.size() != b.pragmas.size() || a.findings.size() != b.findings.size()) return false;
  for (std::size_t i = 0; i < a.pragmas.size(); ++i) {
    const auto &x = a.pragmas[i], &y = b.pragmas[i];
    if (x.at.offset != y.at.offset || x.at.line != y.at.line || x.at.column != y.at.column ||
        x.text.data() != y.text.data() || x.text.size() != y.text.size()) {
      return false;
    }
  }
  for (std::size_t i = 0; i < a.findings.size(); ++i) {
    const auto &x = a.findings[i], &y = b.findings[i];
    if (x.kind != y.kind || x.at.offset != y.at.offset || x.at.line != y.at.line ||
        x.at.column != y.at.column) {
      return false;
    }
  }
  return true;
}

// Lead bytes 0x81 to 0x9F and 0xE0 to 0xFC before trail bytes 0x40 to 0xFC but 0x7F, as in 932.
plchook::lint::ScanOptions DoubleByte() {
  plchook::lint::ScanOptions options;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) options.pairs[lead][trail] = trail != 0x7F;
  }
  return options;
}

const plchook::lint::ScanOptions kDoubleByte = DoubleByte();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::unique_ptr<char[]> copy(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  const std::string_view source(copy.get(), size);
  plchook::lint::ScanOptions plain, nested = plain, doubleByte = kDoubleByte,
                                    nestedDoubleByte = kDoubleByte;
  nested.nestedComments = nestedDoubleByte.nestedComments = true;
  for (const plchook::lint::ScanOptions* options :
       {&plain, &nested, &doubleByte, &nestedDoubleByte}) {
    const plchook::lint::SourceScan expected = plchook_test::ReferenceScan(source, *options);
    for (const blocks::Skip skip :
         {blocks::Skip(blocks::SkipPlain), blocks::kSkipSse2, blocks::kSkipAvx2}) {
      if (skip != nullptr && !Same(blocks::ScanSourceWith(source, *options, skip), expected)) {
        std::abort();
      }
    }
  }
  return 0;
}
