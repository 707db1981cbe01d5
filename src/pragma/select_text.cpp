#include "pragma/select_text.h"

#include <cstddef>

namespace plchook::pragma {
namespace {

enum class ListState { EntryStart, Number, EntryText };

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

}  // namespace

int32_t CheckSelectText(const FoldedText& text, std::string_view& errText) {
  static const FoldedKey kKey("SelectText=\"");
  const int32_t found = FindKeyPos(text, kKey);
  if (found < 0) return 0;
  const std::string_view s = text.text();
  ListState state = ListState::EntryStart;
  bool sepSeen = true;
  bool lineEndSeen = false;
  for (std::size_t p = static_cast<std::size_t>(found);; ++p) {
    if (p >= s.size()) {
      // Every state treats the end as a syntax error; in EntryText that is our own choice.
      errText = kSelectTextSyntaxError;
      return 1;
    }
    const char c = s[p];
    switch (state) {
      case ListState::EntryStart:
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
        if (c == '"') return 0;
        if (IsDigit(c)) {
          if (lineEndSeen && !sepSeen) {
            errText = kSelectTextSemicolonMissing;
            return 1;
          }
          sepSeen = false;
          lineEndSeen = false;
          state = ListState::Number;
          break;
        }
        errText = kSelectTextSyntaxError;
        return 1;
      case ListState::Number:
        if (IsDigit(c)) break;
        if (c == ':') {
          state = ListState::EntryText;
          break;
        }
        errText = kSelectTextSyntaxError;
        return 1;
      case ListState::EntryText:
        if (c == '"') return 0;
        if (c == ';') {
          sepSeen = true;
          state = ListState::EntryStart;
        } else if (c == '\t' || c == '\r' || c == '\n') {
          lineEndSeen = true;
          state = ListState::EntryStart;
        }
        break;
    }
  }
}

}  // namespace plchook::pragma
