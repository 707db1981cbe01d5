#include "message_line.h"

namespace plchook::lint {

std::string MessageLine(std::string_view text, std::size_t longest) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(text.size() < longest ? text.size() : longest);
  for (const char byte : text) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c < 0x20 || c == 0x7F) {
      line += '%';
      line += kHex[c >> 4];
      line += kHex[c & 15];
    } else {
      line += byte;
    }
    if (line.size() > longest + 3) break;  // enough to know it is cut
  }
  if (line.size() <= longest) return line;
  std::size_t cut = longest < 3 ? 0 : longest - 3;
  // Neither inside a character nor inside an escape.
  const auto inside = [&](std::size_t at) {
    const unsigned char c = static_cast<unsigned char>(line[at]);
    return (c & 0xC0) == 0x80 || (at >= 1 && line[at - 1] == '%') ||
           (at >= 2 && line[at - 2] == '%');
  };
  while (cut > 0 && inside(cut)) --cut;
  line.resize(cut);
  return line + "...";
}

std::string ShownValue(std::string_view value) { return MessageLine(value, 60); }

}  // namespace plchook::lint
