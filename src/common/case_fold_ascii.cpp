#include "case_fold.h"

namespace plchook {

void FoldToUpper(char* text, std::size_t length) noexcept {
  // Written without a branch so that the compiler can fold many bytes at a time.
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool lower = static_cast<unsigned char>(c - 'a') < 26u;
    text[i] = static_cast<char>(c - (lower ? 'a' - 'A' : 0));
  }
}

}  // namespace plchook
