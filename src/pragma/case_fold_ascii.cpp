/*
 * Folds in place by ASCII rules alone; bytes outside a-z, NUL included, stay unchanged.
 */
#include "pragma/case_fold.h"

namespace plchook {

void FoldToUpper(char* text, std::size_t length) noexcept {
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  }
}

}  // namespace plchook
