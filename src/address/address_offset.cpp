#include "address_offset.h"

namespace plchook {

int32_t IecAddressOffset(unsigned char sizeLetter, const uint16_t* components,
                         int32_t flag) noexcept {
  // Widened first: 65535 * 8 + 65535 does not fit 16 bits.
  const int32_t element = components[0];
  const bool unscaled = flag != 0;
  switch (sizeLetter) {
    case 'B':
      return element;
    case 'W':
      return unscaled ? element : element * 2;
    case 'D':
      return unscaled ? element : element * 4;
    default:
      // Only a bit address has a second component; the host may pass just one otherwise.
      return element * 8 + static_cast<int32_t>(components[1]);
  }
}

}  // namespace plchook
