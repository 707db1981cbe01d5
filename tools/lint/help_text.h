#ifndef PLCHOOK_LINT_HELP_TEXT_H
#define PLCHOOK_LINT_HELP_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace plchook::lint {

// `paragraph` filled word by word into lines no longer than `width`: the first line begins at
// `column`, after what the caller wrote, and each line after it is indented to `column`. A word
// longer than a line stands alone on its line. No line end after the last line.
std::string FillLines(std::string_view paragraph, std::size_t column, std::size_t width);

}  // namespace plchook::lint

#endif
