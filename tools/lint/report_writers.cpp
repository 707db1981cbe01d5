#include "report_writers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

#include "pragma/rules.h"
#include "utf8.h"

namespace plchook::lint {
namespace {

std::string Summary(const LintResult& result) {
  std::string out = std::to_string(result.findings.size()) + " finding(s) in " +
                    std::to_string(result.pragmas) + " pragma(s) of " +
                    std::to_string(result.files) + " file(s)";
  if (!result.errors.empty()) {
    out += "; " + std::to_string(result.errors.size()) + " file(s) could not be checked";
  }
  return out;
}

std::string Code(int32_t code) { return " [code " + std::to_string(code) + "]"; }

// A small writer for SARIF's nested objects: keys in the order given, two-space indent.
class JsonOut {
 public:
  JsonOut& Open(const char* key, char bracket) {
    Key(key);
    out_ += bracket;
    first_ = true;
    ++depth_;
    return *this;
  }
  JsonOut& Close(char bracket) {
    --depth_;
    if (!first_) NewLine();
    out_ += bracket;
    first_ = false;
    return *this;
  }
  JsonOut& String(const char* key, std::string_view utf8) {
    Key(key);
    out_ += JsonString(utf8);
    return *this;
  }
  JsonOut& Number(const char* key, long long value) {
    Key(key);
    out_ += std::to_string(value);
    return *this;
  }
  JsonOut& Bool(const char* key, bool value) {
    Key(key);
    out_ += value ? "true" : "false";
    return *this;
  }
  // {"text": ...}
  JsonOut& Message(const char* key, std::string_view utf8) {
    return Open(key, '{').String("text", utf8).Close('}');
  }
  std::string Take() { return std::move(out_) + "\n"; }

 private:
  void Key(const char* key) {
    if (depth_ > 0) {
      if (!first_) out_ += ',';
      NewLine();
    }
    first_ = false;
    if (key != nullptr) out_ += JsonString(key) + ": ";
  }
  void NewLine() {
    out_ += '\n';
    out_.append(2 * static_cast<std::size_t>(depth_), ' ');
  }
  std::string out_;
  bool first_ = true;
  int depth_ = 0;
};

void Location(JsonOut& json, const std::string& file, const Finding* at) {
  json.Open(nullptr, '{').Open("physicalLocation", '{');
  json.Open("artifactLocation", '{').String("uri", ArtifactUri(file)).Close('}');
  if (at != nullptr) {
    json.Open("region", '{')
        .Number("startLine", static_cast<long long>(at->line))
        .Number("startColumn", static_cast<long long>(at->unicodeColumn))
        .Close('}');
  }
  json.Close('}').Close('}');
}

}  // namespace

// Every format, the default first; --format, the help texts and their errors are made from it.
constexpr ReportFormat kFormats[] = {
    {"text", "FILE:LINE:COL: error: MESSAGE [code N] and a summary",
     [](const LintResult& result, const ToUtf8& toUtf8, const ToolInfo&) {
       return WriteText(result, toUtf8);
     }},
    {"json", "one object with a rule id per finding",
     [](const LintResult& result, const ToUtf8& toUtf8, const ToolInfo&) {
       return WriteJson(result, toUtf8);
     }},
    {"sarif", "SARIF 2.1.0 for code scanning", WriteSarif},
    {"github", "workflow commands (::error file=...::...)",
     [](const LintResult& result, const ToUtf8& toUtf8, const ToolInfo&) {
       return WriteGithub(result, toUtf8);
     }},
};

const ReportFormat* FindFormat(std::string_view name) {
  for (const ReportFormat& format : kFormats) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

const ReportFormat& DefaultFormat() { return kFormats[0]; }

std::string FormatNames(bool markDefault) {
  std::string out;
  for (const ReportFormat& format : kFormats) {
    if (!out.empty()) out += &format == std::end(kFormats) - 1 ? " or " : ", ";
    out += format.name;
    if (markDefault && &format == &DefaultFormat()) out += " (default)";
  }
  return out;
}

std::string FormatDescriptions(std::size_t column, std::size_t width) {
  std::string paragraph;
  for (const ReportFormat& format : kFormats) {
    if (!paragraph.empty()) paragraph += "; ";
    paragraph += std::string(format.name) + (&format == &DefaultFormat() ? " (default): " : ": ");
    paragraph += format.description;
  }
  // Filled word by word: a new format flows into the lines there are.
  std::string out;
  std::size_t at = column;
  for (std::size_t start = 0; start < paragraph.size();) {
    const std::size_t end = std::min(paragraph.find(' ', start), paragraph.size());
    const std::size_t length = end - start;
    if (at > column && at + 1 + length > width) {
      out += "\n" + std::string(column, ' ');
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

std::string WriteText(const LintResult& result, const ToUtf8& toUtf8) {
  std::string out;
  for (const Finding& f : result.findings) {
    out += DisplayName(f.file) + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) +
           ": error: " + Printable(toUtf8(f.message)) + Code(f.code) + "\n";
  }
  return out + Summary(result) + "\n";
}

std::string WriteJson(const LintResult& result, const ToUtf8& toUtf8) {
  std::string out = "{\"files\": " + std::to_string(result.files) +
                    ", \"pragmas\": " + std::to_string(result.pragmas) + ", \"findings\": [";
  for (std::size_t i = 0; i < result.findings.size(); ++i) {
    const Finding& f = result.findings[i];
    out += i == 0 ? "\n  " : ",\n  ";
    out += "{\"file\": " + JsonString(DisplayName(f.file)) +
           ", \"line\": " + std::to_string(f.line) + ", \"column\": " + std::to_string(f.column) +
           ", \"code\": " + std::to_string(f.code) +
           ", \"rule\": " + JsonString(Rules()[f.rule].id) +
           ", \"message\": " + JsonString(toUtf8(f.message)) +
           ", \"record\": " + JsonString(toUtf8(f.record)) + "}";
  }
  out += result.findings.empty() ? "], \"errors\": [" : "\n], \"errors\": [";
  for (std::size_t i = 0; i < result.errors.size(); ++i) {
    out += i == 0 ? "\n  " : ",\n  ";
    out += "{\"file\": " + JsonString(DisplayName(result.errors[i].file)) +
           ", \"message\": " + JsonString(result.errors[i].reason) + "}";
  }
  out += result.errors.empty() ? "]}\n" : "\n]}\n";
  return out;
}

std::string WriteSarif(const LintResult& result, const ToUtf8& toUtf8, const ToolInfo& tool) {
  JsonOut json;
  json.Open(nullptr, '{')
      .String("$schema", "https://json.schemastore.org/sarif-2.1.0.json")
      .String("version", "2.1.0")
      .Open("runs", '[')
      .Open(nullptr, '{')
      .Open("tool", '{')
      .Open("driver", '{')
      .String("name", tool.name);
  if (!tool.version.empty()) json.String("version", tool.version);
  json.Open("rules", '[');
  for (const Rule& rule : Rules()) {
    json.Open(nullptr, '{')
        .String("id", rule.id)
        .String("name", rule.name)
        .Message("shortDescription", rule.summary)
        .Message("fullDescription", rule.details)
        .Message("help", rule.help)
        .Open("defaultConfiguration", '{')
        .String("level", "error")
        .Close('}')
        .Close('}');
  }
  json.Close(']').Close('}');
  if (!tool.dllName.empty()) {
    json.Open("extensions", '[').Open(nullptr, '{').String("name", tool.dllName);
    if (!tool.dllVersion.empty()) json.String("version", tool.dllVersion);
    json.Close('}').Close(']');
  }
  json.Close('}');
  json.Open("invocations", '[')
      .Open(nullptr, '{')
      .Bool("executionSuccessful", result.errors.empty());
  if (!result.errors.empty()) {
    json.Open("toolExecutionNotifications", '[');
    for (const FileError& error : result.errors) {
      json.Open(nullptr, '{').String("level", "error").Message("message", error.reason);
      json.Open("locations", '[');
      Location(json, error.file, nullptr);
      json.Close(']').Close('}');
    }
    json.Close(']');
  }
  json.Close('}').Close(']');
  json.String("columnKind", "utf16CodeUnits");
  json.Open("results", '[');
  for (const Finding& f : result.findings) {
    json.Open(nullptr, '{')
        .String("ruleId", Rules()[f.rule].id)
        .Number("ruleIndex", static_cast<long long>(f.rule))
        .String("level", "error")
        .Message("message", toUtf8(f.message) + Code(f.code));
    json.Open("locations", '[');
    Location(json, f.file, &f);
    json.Close(']');
    json.Open("properties", '{').Number("code", f.code).Close('}');
    json.Close('}');
  }
  json.Close(']').Close('}').Close(']').Close('}');
  return json.Take();
}

std::string WriteGithub(const LintResult& result, const ToUtf8& toUtf8) {
  std::string out;
  for (const Finding& f : result.findings) {
    out += "::error file=" + EscapeCommandProperty(DisplayName(f.file)) +
           ",line=" + std::to_string(f.line) + ",col=" + std::to_string(f.unicodeColumn) +
           ",title=" + EscapeCommandProperty(Rules()[f.rule].id) +
           "::" + EscapeCommandData(toUtf8(f.message) + Code(f.code)) + "\n";
  }
  for (const FileError& error : result.errors) {
    out += "::error file=" + EscapeCommandProperty(DisplayName(error.file)) +
           ",title=not-checked::" + EscapeCommandData(error.reason) + "\n";
  }
  return out;
}

std::string Printable(std::string_view text) {
  std::string out;
  for (const char ch : text) {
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

std::string DisplayName(std::string_view file) {
  const auto isHex = [&](std::size_t i) {
    return i < file.size() && std::isxdigit(static_cast<unsigned char>(file[i])) != 0;
  };
  std::string out;
  for (std::size_t i = 0; i < file.size();) {
    const std::size_t at = i;
    const char32_t c = DecodeUtf8(file, i);
    const bool malformed = c == kReplacement && i - at == 1;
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

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size();) {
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
  return out + "\"";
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

std::string EscapeCommandData(std::string_view text) {
  std::string out;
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
