#ifndef PLCHOOK_ADDRESS_ADDRESS_OFFSET_H
#define PLCHOOK_ADDRESS_ADDRESS_OFFSET_H

#include <cstdint>

namespace plchook {

// Results of the offset hook: it refuses to compute without both pointers.
enum OffsetResult : int32_t { kOffsetRefused = 0, kOffsetWritten = 1 };

// Offset of a directly represented IEC address. `sizeLetter` is compared exactly with 'B', 'W'
// and 'D'; every other value is a bit address. `components` holds the element number and, for a
// bit address only, the bit number after it. A non-zero `flag` leaves element numbers unscaled.
int32_t IecAddressOffset(unsigned char sizeLetter, const uint16_t* components,
                         int32_t flag) noexcept;

}  // namespace plchook

#endif
