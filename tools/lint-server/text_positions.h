#ifndef PLCHOOK_LINT_SERVER_TEXT_POSITIONS_H
#define PLCHOOK_LINT_SERVER_TEXT_POSITIONS_H

#include <cstddef>
#include <string_view>
#include <vector>

namespace plchook::lint_server {

// What a position's character counts: UTF-16 code units (the protocol's default) or UTF-8 bytes.
enum class PositionEncoding { kUtf16, kUtf8 };

struct Position {
  std::size_t line;       // from 0
  std::size_t character;  // from 0, in the encoding's units
};

// Where the lines of a UTF-8 text begin; lines end at LF, CR LF or a lone CR, as the protocol and
// the lint's scanner end them.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text);
  std::size_t Lines() const { return starts_.size(); }
  std::size_t Start(std::size_t line) const { return starts_[line]; }
  // Where the line's text ends: before its line end.
  std::size_t End(std::string_view text, std::size_t line) const;
  // The line a byte offset lies in.
  std::size_t LineOf(std::size_t offset) const;

 private:
  std::vector<std::size_t> starts_;
};

// The byte offset of a position in `text`. A line past the last is the text's end, a character
// past its line's end that end, and one inside a character (half a surrogate pair) that
// character's start, as the protocol asks.
std::size_t OffsetOf(std::string_view text, const LineIndex& lines, Position at,
                     PositionEncoding encoding);
// The position of a byte offset, which is where a character begins.
Position PositionOf(std::string_view text, const LineIndex& lines, std::size_t offset,
                    PositionEncoding encoding);

}  // namespace plchook::lint_server

#endif
