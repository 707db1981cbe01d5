#include "source_kinds.h"

#include <algorithm>

#include "ascii_case.h"
#include "xml_container.h"

namespace plchook::lint {
namespace {

// The located text from `from` to `to` as the host holds it.
HostPiece Piece(const LocatedText& located, std::size_t from, std::size_t to,
                const SourceReading& reading, std::vector<UnheldCharacter>& unheld) {
  HostPiece piece;
  const std::string_view text = located.text.substr(from, to - from);
  if (located.ansi) {
    piece.borrowed = text;
    piece.isBorrowed = true;
    piece.map.Anchor(0, from);
  } else {
    AppendHostText(located, from, text, reading.codePage.fromUnicode, piece, unheld);
  }
  return piece;
}

constexpr std::string_view kNestedHeader = "@NESTEDCOMMENTS";

// Each header `@NESTEDCOMMENTS := 'Yes'` (or 'No') of an export: where its line begins, and
// what it says.
std::vector<std::pair<std::size_t, bool>> NestingHeaders(std::string_view text) {
  std::vector<std::pair<std::size_t, bool>> headers;
  for (std::size_t at = text.find(kNestedHeader); at != std::string_view::npos;
       at = text.find(kNestedHeader, at + 1)) {
    std::size_t i = at + kNestedHeader.size();
    const auto blanks = [&] {
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    blanks();
    if (text.substr(i, 2) != ":=") continue;
    i += 2;
    blanks();
    if (i >= text.size() || text[i] != '\'') continue;
    const std::size_t close = text.find('\'', i + 1);
    if (close == std::string_view::npos) continue;
    const std::string_view value = text.substr(i + 1, close - i - 1);
    if (!SameLetters(value, "yes") && !SameLetters(value, "no")) continue;
    std::size_t line = at;
    while (line > 0 && text[line - 1] != '\n' && text[line - 1] != '\r') --line;
    headers.emplace_back(line, SameLetters(value, "yes"));
  }
  return headers;
}

}  // namespace

std::string DefaultExtensionList() {
  std::string list;
  for (const SourceKind& kind : kSourceKinds) {
    if (!list.empty()) list += ',';
    list += kind.extension;
  }
  return list;
}

std::vector<std::string> DefaultExtensions() {
  std::vector<std::string> extensions;
  for (const SourceKind& kind : kSourceKinds) extensions.emplace_back(kind.extension);
  return extensions;
}

SourceReader ReaderOf(std::string_view path) {
  const std::size_t dot = path.find_last_of("./\\");
  if (dot == std::string_view::npos || path[dot] != '.') return SourceReader::Plain;
  const std::string_view extension = path.substr(dot + 1);
  for (const SourceKind& kind : kSourceKinds) {
    if (SameLetters(extension, kind.extension)) return kind.reader;
  }
  return SourceReader::Plain;
}

SourceDocument ReadSource(SourceReader reader, std::string_view bytes,
                          const SourceReading& reading) {
  SourceDocument document;
  if (reader == SourceReader::PlcOpenXml || reader == SourceReader::CdataObject) {
    ContainerText container = ReadContainer(
        bytes,
        reader == SourceReader::PlcOpenXml ? ContainerKind::PlcOpenXml : ContainerKind::CdataObject,
        reading.encoding, reading.codePage);
    document.located = std::move(container.located);
    document.pieces = std::move(container.pieces);
    document.unheld = std::move(container.unheld);
    document.error = std::move(container.error);
    document.passedOver = container.notIec;
    return document;
  }
  document.located = Locate(bytes, reading.encoding);
  const std::string_view text = document.located.text;
  std::vector<std::pair<std::size_t, bool>> headers;
  if (reader == SourceReader::Export && !reading.nestedComments) headers = NestingHeaders(text);
  // A piece from each header that says otherwise than the one before it; the first from the
  // start.
  std::vector<std::pair<std::size_t, bool>> cuts;
  for (const auto& [at, nested] : headers) {
    if (cuts.empty()) {
      cuts.emplace_back(0, nested);
    } else if (cuts.back().second != nested) {
      cuts.emplace_back(at, nested);
    }
  }
  if (cuts.empty()) cuts.emplace_back(0, false);
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const std::size_t end = i + 1 < cuts.size() ? cuts[i + 1].first : text.size();
    document.pieces.push_back(
        Piece(document.located, cuts[i].first, end, reading, document.unheld));
    if (!headers.empty()) document.pieces.back().nestedComments = cuts[i].second;
  }
  document.asIs = document.pieces.size() == 1 && document.pieces[0].map.Identity();
  return document;
}

}  // namespace plchook::lint
