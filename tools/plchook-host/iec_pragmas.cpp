#include "iec_pragmas.h"

namespace plchook_host {
namespace {

enum class SourceState { Code, BlockComment, LineComment, SingleString, DoubleString, Pragma };

// After a $ in a string: $' $" $$ and the letter escapes stand for one character. A line end is
// never swallowed, so line numbers stay right in a broken string.
bool IsEscaped(char next) { return next != '\n' && next != '\0'; }

}  // namespace

std::vector<IecPragma> FindIecPragmas(std::string_view source) {
  std::vector<IecPragma> pragmas;
  SourceState state = SourceState::Code;
  std::size_t line = 1;
  std::size_t lineStart = 0;
  IecPragma open{0, 0, {}, false};
  std::size_t textStart = 0;
  // `next` is the character after the current one, NUL at the end.
  for (std::size_t p = 0; p < source.size(); ++p) {
    const char c = source[p];
    const char next = p + 1 < source.size() ? source[p + 1] : '\0';
    switch (state) {
      case SourceState::Code:
        if (c == '(' && next == '*') {
          state = SourceState::BlockComment;
          // Skips the second character of the opener. Otherwise the star in "(*)" would also serve
          // as the start of "*)" and close the comment at once.
          ++p;
        } else if (c == '/' && next == '/') {
          state = SourceState::LineComment;
          ++p;
        } else if (c == '\'') {
          state = SourceState::SingleString;
        } else if (c == '"') {
          state = SourceState::DoubleString;
        } else if (c == '{') {
          state = SourceState::Pragma;
          // With the line starting at byte 10 and the brace at byte 12, the column is 3.
          open = IecPragma{line, p - lineStart + 1, {}, false};
          textStart = p + 1;
        }
        break;
      case SourceState::BlockComment:
        if (c == '*' && next == ')') {
          state = SourceState::Code;
          ++p;
        }
        break;
      case SourceState::LineComment:
        if (c == '\n') state = SourceState::Code;
        break;
      case SourceState::SingleString:
        // Skipping the escaped character keeps $' from ending the string. In '$$' the second $ is
        // skipped, so the quote after it still closes.
        if (c == '$' && IsEscaped(next)) {
          ++p;
        } else if (c == '\'') {
          state = SourceState::Code;
        }
        break;
      case SourceState::DoubleString:
        if (c == '$' && IsEscaped(next)) {
          ++p;
        } else if (c == '"') {
          state = SourceState::Code;
        }
        break;
      case SourceState::Pragma:
        if (c == '}') {
          open.text = source.substr(textStart, p - textStart);
          open.closed = true;
          pragmas.push_back(open);
          state = SourceState::Code;
        }
        break;
    }
    // Looks at source[p] again because p may have moved on. The skipped characters are never line
    // ends, so no line is missed.
    if (p < source.size() && source[p] == '\n') {
      ++line;
      lineStart = p + 1;
    }
  }
  if (state == SourceState::Pragma) {
    open.text = source.substr(textStart);
    pragmas.push_back(open);
  }
  return pragmas;
}

}  // namespace plchook_host
