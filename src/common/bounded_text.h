#ifndef PLCHOOK_COMMON_BOUNDED_TEXT_H
#define PLCHOOK_COMMON_BOUNDED_TEXT_H

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace plchook {

// Writes the concatenation of `parts` and a NUL into `dst[0..capacity)`. When it does not fit,
// nothing but an empty string is written and the result is false: a cut-off path or message is
// worse than none.
inline bool ComposeBounded(char* dst, std::size_t capacity,
                           std::initializer_list<std::string_view> parts) noexcept {
  std::size_t total = 0;
  for (std::string_view part : parts) total += part.size();
  if (dst == nullptr || capacity == 0) return false;
  if (total >= capacity) {
    dst[0] = '\0';
    return false;
  }
  char* out = dst;
  for (std::string_view part : parts) {
    if (!part.empty()) std::memcpy(out, part.data(), part.size());
    out += part.size();
  }
  *out = '\0';
  return true;
}

template <std::size_t N>
bool ComposeBounded(char (&dst)[N], std::initializer_list<std::string_view> parts) noexcept {
  return ComposeBounded(dst, N, parts);
}

}  // namespace plchook

#endif
