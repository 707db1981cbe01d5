#include "lint.h"

#include <cstdio>
#include <cstring>

#include "iec_pragmas.h"

namespace plchook_host {
namespace {

// What each record appends to its message.
constexpr std::string_view kQuotedPragma = " (pragma \"";

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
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
        // Control bytes, and bytes of the ANSI code page above 127 read as Latin-1, so that the
        // output is always valid JSON.
        if (c < 0x20 || c >= 0x80) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

}  // namespace

void LintSource(const std::string& file, std::string_view source, const PragmaCheck& check,
                LintResult& result) {
  ++result.files;
  for (const IecPragma& pragma : FindIecPragmas(source)) {
    ++result.pragmas;
    if (!pragma.closed) {
      result.findings.push_back(
          {file, pragma.line, pragma.column, 0, "pragma is not closed by '}'", ""});
      continue;
    }
    // The view points into the source and has no NUL at its end. The copy gives the check a
    // terminated string.
    const std::string text(pragma.text);
    PragmaMessage records[PLCHOOK_PRAGMA_MAX_MESSAGES] = {};
    int32_t count = 0;
    check(text.c_str(), &count, records);
    // The count comes from the check, so it is also capped at the array's size. A negative count
    // gives no findings.
    for (int32_t i = 0; i < count && i < PLCHOOK_PRAGMA_MAX_MESSAGES; ++i) {
      const PragmaMessage& record = records[i];
      // A text that fills its array may have no NUL. The search stays inside the array, and
      // without a NUL the whole array is taken.
      const void* nul = std::memchr(record.text, '\0', sizeof record.text);
      const std::size_t length =
          nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - record.text)
                         : sizeof record.text;
      const std::string whole(record.text, length);
      result.findings.push_back({file, pragma.line, pragma.column, record.code,
                                 whole.substr(0, whole.find(kQuotedPragma)), whole});
    }
  }
}

std::string FormatFinding(const LintFinding& finding) {
  return finding.file + ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column) +
         ": error: " + Printable(finding.message) + " [code " + std::to_string(finding.code) + "]";
}

std::string FormatSummary(const LintResult& result) {
  return std::to_string(result.findings.size()) + " finding(s) in " +
         std::to_string(result.pragmas) + " pragma(s) of " + std::to_string(result.files) +
         " file(s)";
}

std::string FormatJson(const LintResult& result) {
  std::string out = "{\"files\": " + std::to_string(result.files) +
                    ", \"pragmas\": " + std::to_string(result.pragmas) + ", \"findings\": [";
  for (std::size_t i = 0; i < result.findings.size(); ++i) {
    const LintFinding& f = result.findings[i];
    // The separator goes before each entry, so no comma follows the last one.
    out += i == 0 ? "\n  " : ",\n  ";
    out += "{\"file\": ";
    AppendJsonString(out, f.file);
    out += ", \"line\": " + std::to_string(f.line) + ", \"column\": " + std::to_string(f.column) +
           ", \"code\": " + std::to_string(f.code) + ", \"message\": ";
    AppendJsonString(out, f.message);
    out += ", \"record\": ";
    AppendJsonString(out, f.record);
    out += "}";
  }
  // Without findings the array closes on the same line as "[]", otherwise on a line of its own.
  out += result.findings.empty() ? "]}" : "\n]}";
  return out;
}

// Keeps a message on one output line by writing control characters as escapes, so byte 0x1B
// becomes \x1b. Bytes from 0x80 up pass unchanged, and so do backslashes, so the result cannot be
// converted back with certainty.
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

}  // namespace plchook_host
