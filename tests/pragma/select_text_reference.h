// The SelectText list check written plainly, one byte and one state at a time, as the tests' and
// the fuzzer's reference for the scan the checker runs.
#ifndef PLCHOOK_TESTS_PRAGMA_SELECT_TEXT_REFERENCE_H
#define PLCHOOK_TESTS_PRAGMA_SELECT_TEXT_REFERENCE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pragma/select_text.h"

namespace plchook_test {

// 0, or 1 with the message in `errText`; the list begins at `p` (-1: no list).
inline int32_t ReferenceSelectText(std::string_view s, int32_t listStart,
                                   std::string_view& errText) {
  if (listStart < 0) return 0;
  enum { EntryStart, Number, EntryText } state = EntryStart;
  bool sepSeen = true;
  bool lineEndSeen = false;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t p = static_cast<std::size_t>(listStart);; ++p) {
    if (p >= s.size()) {
      errText = plchook::pragma::kSelectTextSyntaxError;
      return 1;
    }
    const char c = s[p];
    switch (state) {
      case EntryStart:
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
        if (c == '"') return 0;
        if (digit(c)) {
          if (lineEndSeen && !sepSeen) {
            errText = plchook::pragma::kSelectTextSemicolonMissing;
            return 1;
          }
          sepSeen = false;
          lineEndSeen = false;
          state = Number;
          break;
        }
        errText = plchook::pragma::kSelectTextSyntaxError;
        return 1;
      case Number:
        if (digit(c)) break;
        if (c == ':') {
          state = EntryText;
          break;
        }
        errText = plchook::pragma::kSelectTextSyntaxError;
        return 1;
      case EntryText:
        if (c == '"') return 0;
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
