// Arbitrary bytes as a source linted in stretches, as a large source is on the run's threads:
// what it finds must be what one scan of the whole finds. The first byte picks the cutting: the
// least stretch, how many at most, findings a part, whether a baseline's fingerprints are made and
// whether block comments nest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lint/stretches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned pick = data[0];
  const std::string_view source(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool nested = (pick & 0x80) != 0;
  const bool fingerprints = (pick & 0x40) != 0;
  const plchook_test::Cutting cutting{1 + (pick & 0x0F), 2 + ((pick >> 4) & 0x03), false,
                                      1 + (pick & 0x03), fingerprints};
  if (plchook_test::InStretches(source, nested, cutting) !=
      plchook_test::Whole(source, nested, fingerprints)) {
    std::abort();
  }
  return 0;
}
