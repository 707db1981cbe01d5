/*
 * Spells file names and texts so that each output format can carry them, copying what is plain and
 * escaping the rest. DisplayName and XmlEscaped walk by UTF-8 character, with DecodeUtf8 moving
 * the index on; the other loops walk by byte or by path segment. RepositoryPath starts from
 * DisplayName's result and EscapeCommandProperty from EscapeCommandData's, so the escapes of the
 * first step must survive the second.
 */
#include "report_escapes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "utf8.h"

namespace plchook::lint {

std::string DisplayName(std::string_view file) {
  const auto isHex = [&](std::size_t i) {
    return i < file.size() && std::isxdigit(static_cast<unsigned char>(file[i])) != 0;
  };
  std::string out;
  for (std::size_t i = 0; i < file.size();) {
    const std::size_t at = i;
    const char32_t c = DecodeUtf8(file, i);
    // A genuine U+FFFD in the name takes three bytes, so a replacement that used up one byte can
    // only be a malformed one.
    const bool malformed = c == kReplacement && i - at == 1;
    // `i` already stands past the `%` here: `%41` becomes `%2541`, while the `%` of `100%` stays.
    if (malformed || c < 0x20 || c == 0x7F || (c == '%' && isHex(i) && isHex(i + 1))) {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(file[at]));
      out += escape;
    } else {
      out.append(file, at, i - at);
    }
  }
  return out;
}

std::string ArtifactUri(std::string_view utf8File) {
  std::string path(utf8File);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::string out;
  std::size_t start = 0;
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (drive) {
    out = "file:///" + path.substr(0, 2);
    start = 2;
  } else if (utf8File.substr(0, 2) == "\\\\") {
    out = "file:/";  // a share: its server is the URI's host
  } else if (!path.empty() && path[0] == '/') {
    out = "file://";
  }
  const bool absolute = !out.empty();
  // Empty and `.` segments name nothing; left in, `//` would read as a host.
  bool first = true;
  // The last segment sets `start` to one past the size, which ends the loop; a trailing slash only
  // yields an empty segment, skipped below.
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view segment = std::string_view(path).substr(start, slash - start);
    start = slash + 1;
    if (segment.empty() || segment == ".") continue;
    if (absolute || !first) out += '/';
    first = false;
    for (const char ch : segment) {
      const unsigned char c = static_cast<unsigned char>(ch);
      const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
      if (plain) {
        out += static_cast<char>(c);
      } else {
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", c);
        out += escape;
      }
    }
  }
  return out;
}

std::string RepositoryPath(std::string_view file) {
  const std::string name = DisplayName(file);
  std::string out = !name.empty() && (name[0] == '/' || name[0] == '\\') ? "/" : "";
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
    const std::string_view segment = std::string_view(name).substr(start, end - start);
    start = end + 1;
    if (segment.empty() || segment == ".") continue;
    // An absolute name already begins with `/`, so its first segment adds none: `//a/./b` gives
    // `/a/b`.
    if (!out.empty() && out.back() != '/') out += '/';
    out += segment;
  }
  return out;
}

std::string XmlEscaped(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t at = i;
    const char32_t c = DecodeUtf8(utf8, i);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        // Malformed bytes decode as U+FFFD, one each.
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF || c == kReplacement) {
          AppendUtf8(out, kReplacement);
        } else {
          out.append(utf8, at, i - at);
        }
    }
  }
  return out;
}

void AppendXmlAttribute(std::string& out, std::string_view name, std::string_view utf8) {
  out += ' ';
  out += name;
  out += "=\"";
  out += XmlEscaped(utf8);
  out += '"';
}

std::string EscapeControls(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    // Unsigned, so that bytes from 0x80 up do not compare as negative and pass for control
    // characters.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else {
      out += ch;
    }
  }
  return out;
}

std::string EscapeCommandData(std::string_view text) {
  std::string out;
  // One pass over the input, so the `%` of an added escape is not escaped again.
  for (const char c : text) {
    if (c == '%') {
      out += "%25";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out;
}

std::string EscapeCommandProperty(std::string_view text) {
  std::string out;
  // The `%` must be escaped first: in the other order the `%3A` made from a colon would become
  // `%253A`. As it is, `a:5%` gives `a%3A5%25`.
  for (const char c : EscapeCommandData(text)) {
    if (c == ':') {
      out += "%3A";
    } else if (c == ',') {
      out += "%2C";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace plchook::lint
