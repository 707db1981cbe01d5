#ifndef PLCHOOK_LINT_UTF8_H
#define PLCHOOK_LINT_UTF8_H

#include <cstddef>
#include <string>
#include <string_view>

namespace plchook::lint {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at text[i], advancing i past it; a malformed sequence is one U+FFFD per byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& i);
void AppendUtf8(std::string& out, char32_t c);
// UTF-16 code units of UTF-8 text, a malformed byte one unit (its U+FFFD's).
std::size_t Utf16Units(std::string_view utf8);

}  // namespace plchook::lint

#endif
