#include "message_line.h"

namespace plchook::lint {

namespace {

// Whether a cut at `at` would split a character or an escape.
bool Inside(const std::string& line, std::size_t at) {
  const unsigned char c = static_cast<unsigned char>(line[at]);
  return (c & 0xC0) == 0x80 || (at >= 1 && line[at - 1] == '%') || (at >= 2 && line[at - 2] == '%');
}

}  // namespace

std::string MessageLine(std::string_view text, std::size_t longest) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(text.size());
  for (const char byte : text) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c < 0x20 || c == 0x7F) {
      line += '%';
      line += kHex[c >> 4];
      line += kHex[c & 15];
    } else {
      line += byte;
    }
  }
  if (line.size() <= longest) return line;
  // The middle goes: a message begins with what failed and ends with why.
  const std::size_t keep = longest < 3 ? 0 : longest - 3;
  std::size_t head = keep - keep / 3, tail = line.size() - keep / 3;
  while (head > 0 && Inside(line, head)) --head;
  while (tail < line.size() && Inside(line, tail)) ++tail;
  return line.substr(0, head) + "..." + line.substr(tail);
}

std::string ShownValue(std::string_view value) { return MessageLine(value, 60); }

}  // namespace plchook::lint
