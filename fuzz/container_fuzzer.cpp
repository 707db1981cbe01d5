// Arbitrary bytes as IEC text, linted as a plain source and as the text of an XML container that
// holds no markup besides: once escaped with entities, once in CDATA. The container's findings
// must be the plain text's, each at the place in the XML file where its character stands.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lint_document.h"
#include "pragma/checker.h"

namespace {

namespace lint = plchook::lint;

struct Found {
  std::size_t line, column;
  std::uint16_t rule;
  std::string record;
  bool operator==(const Found& o) const {
    return line == o.line && column == o.column && rule == o.rule && record == o.record;
  }
};

std::vector<Found> Lint(std::string_view name, std::string_view bytes, bool& error) {
  static const lint::LintContext context{
      plchook::pragma::CheckPragma, [](std::string_view s) { return std::string(s); }, {}};
  lint::SourceReading reading;
  reading.encoding = lint::EncodingChoice::Ansi;
  std::vector<lint::LintResult> parts;
  lint::LintScratch scratch;
  lint::LintDocument(std::string(name), lint::ReaderOf(name), bytes, reading, context, {}, parts,
                     scratch);
  std::vector<Found> found;
  error = false;
  for (const lint::LintResult& part : parts) {
    error = error || !part.errors.empty();
    for (const lint::Finding& f : part.findings) {
      found.push_back({f.line, f.column, f.rule, std::string(part.Record(f))});
    }
  }
  return found;
}

// The line and column of each offset of `text`, as the lint counts them.
std::vector<std::pair<std::size_t, std::size_t>> Places(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> places;
  std::size_t line = 1, start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    places.emplace_back(line, i - start + 1);
    if (i < text.size() &&
        (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))) {
      ++line;
      start = i + 1;
    }
  }
  return places;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A NUL ends what the parser reads; either reading refuses it.
  if (text.find('\0') != std::string_view::npos) return 0;
  // A BOM says the plain source's encoding; inside an element it is text.
  if (lint::ReadBom(text).second != 0) return 0;
  bool plainError = false;
  const std::vector<Found> plain = Lint("a.st", text, plainError);
  if (plainError) std::abort();

  const std::string head =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<TcPlcObject><POU><Declaration>";
  const std::string tail = "</Declaration></POU></TcPlcObject>\n";
  for (const bool cdata : {false, true}) {
    if (cdata && text.find("]]>") != std::string_view::npos) continue;
    std::string xml = head + (cdata ? "<![CDATA[" : "");
    std::vector<std::size_t> at;  // of each byte of the text, in the XML
    for (const char c : text) {
      at.push_back(xml.size());
      if (cdata) {
        xml += c;
      } else if (c == '&') {
        xml += "&amp;";
      } else if (c == '<') {
        xml += "&lt;";
      } else if (c == '>') {
        xml += "&gt;";
      } else {
        xml += c;
      }
    }
    at.push_back(xml.size());
    xml += (cdata ? "]]>" : "") + tail;
    const auto xmlPlaces = Places(xml);
    const auto textPlaces = Places(text);
    std::vector<Found> expected = plain;
    for (Found& f : expected) {
      // The offset of the plain finding, then its place in the XML.
      std::size_t offset = 0;
      while (offset < textPlaces.size() &&
             (textPlaces[offset].first != f.line || textPlaces[offset].second != f.column)) {
        ++offset;
      }
      if (offset == textPlaces.size()) std::abort();
      f.line = xmlPlaces[at[offset]].first;
      f.column = xmlPlaces[at[offset]].second;
    }
    bool error = false;
    if (Lint("a.TcPOU", xml, error) != expected || error) std::abort();
  }
  return 0;
}
