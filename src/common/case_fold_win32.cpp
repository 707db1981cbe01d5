#include <windows.h>

#include "case_fold.h"

namespace plchook {

void FoldToUpper(char* text, std::size_t length) noexcept {
  // In a 32-bit process every length fits the DWORD count.
  static_assert(sizeof(std::size_t) <= sizeof(DWORD), "built for 32-bit Windows");
  ::CharUpperBuffA(text, static_cast<DWORD>(length));
}

}  // namespace plchook
