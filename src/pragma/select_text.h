#ifndef PLCHOOK_PRAGMA_SELECT_TEXT_H
#define PLCHOOK_PRAGMA_SELECT_TEXT_H

#include <cstdint>
#include <string_view>

#include "pragma/rules.h"
#include "pragma/scanner.h"

namespace plchook::pragma {

// The key whose end is the list's first character.
constexpr std::string_view kSelectTextKey = "SelectText=\"";

// Checks the punctuation of the list that begins at `listStart` (where kSelectTextKey ends; -1 for
// none): false when there is none or it is well formed, true with the first error's rule in
// `error` (Rule::kSelectTextSyntax or Rule::kSelectTextSemicolon). A list the text ends inside is
// an error.
bool CheckSelectText(const PragmaText& text, int32_t listStart, Rule& error) noexcept;

// The same, finding the list itself.
inline bool CheckSelectText(const PragmaText& text, Rule& error) noexcept {
  return CheckSelectText(text, FindKeyPos(text, kSelectTextKey), error);
}

}  // namespace plchook::pragma

#endif
