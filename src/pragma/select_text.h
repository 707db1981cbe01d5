#ifndef PLCHOOK_PRAGMA_SELECT_TEXT_H
#define PLCHOOK_PRAGMA_SELECT_TEXT_H

#include <cstdint>
#include <string_view>

#include "pragma/scanner.h"

namespace plchook::pragma {

// The key whose end is the list's first character.
constexpr std::string_view kSelectTextKey = "SelectText=\"";

constexpr std::string_view kSelectTextSyntaxError = "Syntax-Error in 'SelectText'";
constexpr std::string_view kSelectTextSemicolonMissing = "Syntax-Error in 'SelectText': ; fehlt";

// Checks the punctuation of the list that begins at `listStart` (where kSelectTextKey ends; -1 for
// none): 0 when there is none or it is well formed, 1 with the first error's message in `errText`.
// A list the text ends inside is an error.
int32_t CheckSelectText(const PragmaText& text, int32_t listStart,
                        std::string_view& errText) noexcept;

// The same, finding the list itself.
inline int32_t CheckSelectText(const PragmaText& text, std::string_view& errText) noexcept {
  return CheckSelectText(text, FindKeyPos(text, kSelectTextKey), errText);
}

}  // namespace plchook::pragma

#endif
