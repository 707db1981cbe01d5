#include "text_positions.h"

#include <algorithm>

namespace plchook::lint_server {
namespace {

// Bytes of the UTF-8 sequence a lead byte begins; a stray byte is one.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

LineIndex::LineIndex(std::string_view text) {
  starts_.push_back(0);
  // Most texts end their lines with LF alone, found a block at a time, at every change.
  if (text.find('\r') == std::string_view::npos) {
    for (std::size_t at = text.find('\n'); at != std::string_view::npos;
         at = text.find('\n', at + 1)) {
      starts_.push_back(at + 1);
    }
    return;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      starts_.push_back(i + 1);
    }
  }
}

std::size_t LineIndex::End(std::string_view text, std::size_t line) const {
  std::size_t end = line + 1 < starts_.size() ? starts_[line + 1] : text.size();
  if (end > starts_[line] && text[end - 1] == '\n') --end;
  if (end > starts_[line] && text[end - 1] == '\r') --end;
  return end;
}

std::size_t LineIndex::LineOf(std::size_t offset) const {
  return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                  starts_.begin()) -
         1;
}

std::size_t OffsetOf(std::string_view text, const LineIndex& lines, Position at,
                     PositionEncoding encoding) {
  if (at.line >= lines.Lines()) return text.size();
  const std::size_t begin = lines.Start(at.line), end = lines.End(text, at.line);
  if (encoding == PositionEncoding::kUtf8) {
    std::size_t offset = std::min(begin + at.character, end);
    // Inside a character: its start.
    while (offset > begin && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) --offset;
    return offset;
  }
  std::size_t offset = begin, units = 0;
  while (offset < end) {
    const std::size_t length =
        std::min(SequenceLength(static_cast<unsigned char>(text[offset])), end - offset);
    const std::size_t width = length == 4 ? 2 : 1;
    if (units + width > at.character) break;
    units += width;
    offset += length;
  }
  return offset;
}

Position PositionOf(std::string_view text, const LineIndex& lines, std::size_t offset,
                    PositionEncoding encoding) {
  offset = std::min(offset, text.size());
  const std::size_t line = lines.LineOf(offset);
  const std::size_t begin = lines.Start(line);
  if (encoding == PositionEncoding::kUtf8) return {line, offset - begin};
  std::size_t units = 0;
  for (std::size_t i = begin; i < offset;) {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return {line, units};
}

}  // namespace plchook::lint_server
