#include "shared/shown_text.h"

#include <cctype>
#include <cstdio>

namespace plchook::conform {

std::string Hex16(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04lX", static_cast<unsigned long>(value));
  return text;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
  return text;
}

std::string Printable(const std::string& text, std::size_t max) {
  std::string shown;
  for (std::size_t i = 0; i < text.size() && i < max; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c < 127 && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    }
  }
  if (text.size() > max) shown += "...(" + std::to_string(text.size()) + " bytes)";
  return shown;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string ExceptionName(unsigned long code) {
  switch (code) {
    case 0xC0000005:
      return "access violation";
    case 0xC00000FD:
      return "stack overflow";
    case 0xC000001D:
      return "illegal instruction";
    case 0xC0000094:
      return "integer division by zero";
    case 0xC0000409:
      return "stack buffer overrun";
    case 0x80000003:
      return "breakpoint";
    case 0xE06D7363:
      return "C++ exception";
    case 0x80000100:
      // Wine loads a DLL whose import its DLL lacks, binding the import to a stub that raises this.
      return "a call of an imported function that its DLL does not export";
    default:
      return "exception";
  }
}

}  // namespace plchook::conform
