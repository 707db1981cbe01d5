#include "json_emitter.h"

#include <cstdio>

#include "utf8.h"

namespace plchook::lint {

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (std::size_t i = 0; i < utf8.size();) {
    // Runs of plain ASCII go as they are.
    const std::size_t start = i;
    while (i < utf8.size()) {
      const unsigned char c = static_cast<unsigned char>(utf8[i]);
      if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') break;
      ++i;
    }
    out.append(utf8, start, i - start);
    if (i == utf8.size()) break;
    const char32_t c = DecodeUtf8(utf8, i);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          AppendUtf8(out, c);
        }
    }
  }
  out += '"';
}

std::string JsonString(std::string_view utf8) {
  std::string out;
  AppendJsonString(out, utf8);
  return out;
}

JsonEmitter& JsonEmitter::Open(const char* key, char bracket, Layout layout) {
  Key(key);
  out_ += bracket;
  open_.push_back({bracket == '{' ? '}' : ']', layout, true});
  if (layout == Layout::kLineEach) indent_ += 2;
  return *this;
}

JsonEmitter& JsonEmitter::Close() {
  const Container closed = open_.back();
  open_.pop_back();
  if (closed.layout == Layout::kLineEach) {
    indent_ -= 2;
    if (!closed.empty) NewLine();
  }
  out_ += closed.close;
  return *this;
}

void JsonEmitter::Key(const char* key) {
  if (!open_.empty()) {
    Container& within = open_.back();
    if (!within.empty) out_ += ',';
    if (within.layout == Layout::kLineEach) {
      NewLine();
    } else if (!within.empty) {
      out_ += ' ';
    }
    within.empty = false;
  }
  if (key != nullptr) {
    out_ += '"';
    out_ += key;
    out_ += "\": ";
  }
}

void JsonEmitter::NewLine() {
  static constexpr std::string_view kSpaces = "\n                                        ";
  if (indent_ < kSpaces.size()) {
    out_ += kSpaces.substr(0, indent_ + 1);
  } else {
    out_ += '\n';
    out_.append(indent_, ' ');
  }
}

}  // namespace plchook::lint
