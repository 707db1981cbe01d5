#include "help_text.h"

#include <algorithm>

namespace plchook::lint {

std::string FillLines(std::string_view paragraph, std::size_t column, std::size_t width) {
  std::string out;
  std::size_t at = column;
  for (std::size_t start = 0; start < paragraph.size();) {
    const std::size_t end = std::min(paragraph.find(' ', start), paragraph.size());
    const std::size_t length = end - start;
    if (at > column && at + 1 + length > width) {
      out += '\n';
      out.append(column, ' ');
      at = column;
    } else if (at > column) {
      out += ' ';
      ++at;
    }
    out.append(paragraph, start, length);
    at += length;
    start = end + 1;
  }
  return out;
}

}  // namespace plchook::lint
