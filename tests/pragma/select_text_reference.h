// The SelectText list check written plainly, one byte and one state at a time, as the tests' and
// the fuzzer's reference for the scan the checker runs.
#ifndef PLCHOOK_TESTS_PRAGMA_SELECT_TEXT_REFERENCE_H
#define PLCHOOK_TESTS_PRAGMA_SELECT_TEXT_REFERENCE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pragma/select_text.h"

namespace plchook_test {

// false, or true with the error's rule in `error`; the list begins at `listStart` (-1: no list).
inline bool ReferenceSelectText(std::string_view s, int32_t listStart,
                                plchook::pragma::Rule& error) {
  using plchook::pragma::Rule;
  if (listStart < 0) return false;
  enum { EntryStart, Number, EntryText } state = EntryStart;
  bool sepSeen = true;
  bool lineEndSeen = false;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t p = static_cast<std::size_t>(listStart);; ++p) {
    if (p >= s.size()) {
      error = Rule::kSelectTextSyntax;
      return true;
    }
    const char c = s[p];
    switch (state) {
      case EntryStart:
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
        if (c == '"') return false;
        if (digit(c)) {
          if (lineEndSeen && !sepSeen) {
            error = Rule::kSelectTextSemicolon;
            return true;
          }
          sepSeen = false;
          lineEndSeen = false;
          state = Number;
          break;
        }
        error = Rule::kSelectTextSyntax;
        return true;
      case Number:
        if (digit(c)) break;
        if (c == ':') {
          state = EntryText;
          break;
        }
        error = Rule::kSelectTextSyntax;
        return true;
      case EntryText:
        if (c == '"') return false;
        if (c == ';') {
          sepSeen = true;
          state = EntryStart;
        } else if (c == '\t' || c == '\r' || c == '\n') {
          lineEndSeen = true;
          state = EntryStart;
        }
        break;
    }
  }
}

}  // namespace plchook_test

#endif
