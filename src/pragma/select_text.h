#ifndef PLCHOOK_PRAGMA_SELECT_TEXT_H
#define PLCHOOK_PRAGMA_SELECT_TEXT_H

#include <cstdint>
#include <string_view>

#include "pragma/scanner.h"

namespace plchook::pragma {

constexpr std::string_view kSelectTextSyntaxError = "Syntax-Error in 'SelectText'";
constexpr std::string_view kSelectTextSemicolonMissing = "Syntax-Error in 'SelectText': ; fehlt";

// Checks the punctuation of the list after `SelectText="`: 0 when there is none or it is well
// formed, 1 with the first error's message in `errText`. A list the text ends inside is an error.
int32_t CheckSelectText(const FoldedText& text, std::string_view& errText);

}  // namespace plchook::pragma

#endif
