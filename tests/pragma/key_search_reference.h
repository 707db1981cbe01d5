#ifndef PLCHOOK_TESTS_PRAGMA_KEY_SEARCH_REFERENCE_H
#define PLCHOOK_TESTS_PRAGMA_KEY_SEARCH_REFERENCE_H

#include <cstdint>
#include <string>
#include <string_view>

#include "case_fold.h"

namespace plchook_test {

// The reference key search: fold a copy of the whole text, then a plain search, as the check did
// before it folded while comparing. The position just after the key, or -1.
inline int32_t FoldedCopySearch(std::string_view text, std::string_view key,
                                const plchook::FoldTable& fold) {
  std::string upperText(text);
  std::string upperKey(key);
  plchook::FoldToUpper(upperText.data(), upperText.size(), fold);
  plchook::FoldToUpper(upperKey.data(), upperKey.size(), fold);
  const std::size_t at = upperText.find(upperKey);
  return at == std::string::npos ? -1 : static_cast<int32_t>(at + key.size());
}

}  // namespace plchook_test

#endif
