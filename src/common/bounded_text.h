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

// s.substr(pos, count) with `pos` clamped to the end: the same view, but nothing that can throw,
// so no exception support is linked in for it.
constexpr std::string_view Slice(std::string_view s, std::size_t pos,
                                 std::size_t count = std::string_view::npos) noexcept {
  if (pos > s.size()) pos = s.size();
  const std::size_t rest = s.size() - pos;
  return std::string_view(s.data() + pos, count < rest ? count : rest);
}

template <std::size_t N>
bool ComposeBounded(char (&dst)[N], std::initializer_list<std::string_view> parts) noexcept {
  return ComposeBounded(dst, N, parts);
}

}  // namespace plchook

#endif
