#ifndef PLCHOOK_LINT_ASCII_CASE_H
#define PLCHOOK_LINT_ASCII_CASE_H

// Names the lint matches in any letter case (extensions, XML encodings, suppression comments,
// export headers): ASCII letters only, since every such name is ASCII and a byte past it may be
// part of a character of the code page.

#include <algorithm>
#include <string_view>

namespace plchook::lint {

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `a` and `b` are the same but for the case of ASCII letters.
inline bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

// Whether `text` begins with `prefix` but for the case of ASCII letters.
inline bool StartsWithAnyCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameLetters(text.substr(0, prefix.size()), prefix);
}

}  // namespace plchook::lint

#endif
