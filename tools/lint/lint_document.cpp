#include "lint_document.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "report_escapes.h"

namespace plchook::lint {
namespace {

std::string UnheldMessage(const UnheldCharacter& u, std::string_view located, unsigned codePage) {
  char text[96];
  if (u.malformed) {
    std::snprintf(text, sizeof text, "byte 0x%02X is no UTF-8: the host would not keep it",
                  static_cast<unsigned>(static_cast<unsigned char>(located[u.at])));
  } else {
    std::snprintf(text, sizeof text,
                  "U+%04X has no place in the ANSI code page %u: the host would not keep it",
                  static_cast<unsigned>(u.character), codePage);
  }
  return text;
}

}  // namespace

DocumentOutcome LintDocument(const std::string& file, SourceReader reader, std::string_view bytes,
                             const SourceReading& reading, const LintContext& context,
                             const LintChoices& choices, std::vector<LintResult>& parts,
                             LintScratch& scratch) {
  // Text without a byte order mark is judged by its first NUL before anything reads it whole
  // (a huge file of zeros fails at its first page, not after gigabytes made resident).
  if ((reader == SourceReader::Plain || reader == SourceReader::Export) &&
      ReadBom(bytes).second == 0) {
    if (FileError error; NulByteError(file, bytes, error)) {
      parts.emplace_back().errors.push_back(std::move(error));
      return DocumentOutcome::Checked;
    }
  }
  SourceDocument document = ReadSource(reader, bytes, reading);
  if (document.passedOver) return DocumentOutcome::PassedOver;
  if (!document.error.empty()) {
    parts.emplace_back().errors.push_back(
        {file, "cannot check " + DisplayName(file) + ": " + document.error});
    return DocumentOutcome::Checked;
  }
  const std::size_t first = parts.size();
  // Made when a finding is placed anew: most sources are placed as the scanner placed them.
  std::optional<TextPlaces> places;
  const auto place = [&](std::size_t at) {
    if (!places) places.emplace(document.located, context.toUtf8);
    return places->At(at);
  };
  std::optional<LintContext> otherNesting;
  // A pragma's fingerprint counts the occurrences of its text in the file, not in its piece.
  LintChoices::Occurrences occurrences;
  std::optional<LintChoices> counted;
  if (document.pieces.size() > 1 && (choices.fingerprints || choices.version1Fingerprints)) {
    counted = choices;
    counted->fileOccurrences = &occurrences;
  }
  const LintChoices& pieceChoices = counted ? *counted : choices;
  for (const HostPiece& piece : document.pieces) {
    const bool nested =
        reading.nestedComments.value_or(piece.nestedComments.value_or(context.scan.nestedComments));
    const LintContext* pieceContext = &context;
    if (nested != context.scan.nestedComments) {
      if (!otherNesting) {
        otherNesting = context;
        otherNesting->scan.nestedComments = nested;
      }
      pieceContext = &*otherNesting;
    }
    const std::size_t from = parts.size();
    LintSource(file, piece.Text(), *pieceContext, pieceChoices, parts, scratch);
    if (from != first) parts[from].files = 0;  // a file in pieces is one file
    if (document.asIs) continue;
    // The scanner's places are the piece's: each goes back to where its text stands.
    std::vector<std::size_t> lineStarts;
    for (std::size_t p = from; p < parts.size(); ++p) {
      for (Finding& f : parts[p].findings) {
        if (lineStarts.empty()) lineStarts = LineStarts(piece.Text());
        const std::size_t line = std::min(f.line, lineStarts.size()) - 1;
        const TextPlace at = place(piece.map.Locate(lineStarts[line] + f.column - 1));
        f.line = at.line;
        f.column = at.column;
        f.unicodeColumn = at.unicodeColumn;
      }
    }
  }
  if (parts.size() == first) {  // a container without IEC text is a file too
    LintResult& part = parts.emplace_back();
    part.files = 1;
    part.names.push_back(file);
  }
  const std::size_t rule = UnheldCharacterRule();
  if (choices.Ignores(rule)) return DocumentOutcome::Checked;
  std::vector<bool> added(parts.size() - first, false);
  for (const UnheldCharacter& u : document.unheld) {
    const TextPlace at = place(u.at);
    // Into the first part with a finding after it, put in order there below.
    std::size_t p = first;
    while (p + 1 < parts.size() &&
           (parts[p].findings.empty() || parts[p].findings.back().line < at.line ||
            (parts[p].findings.back().line == at.line &&
             parts[p].findings.back().column < at.column))) {
      ++p;
    }
    parts[p].Add(file, at.line, at.column, at.unicodeColumn, 0, rule,
                 UnheldMessage(u, document.located.text, reading.codePage.number), {});
    added[p - first] = true;
  }
  for (std::size_t i = 0; i < added.size(); ++i) {
    if (added[i]) {
      std::stable_sort(parts[first + i].findings.begin(), parts[first + i].findings.end(),
                       InSourceOrder);
    }
  }
  return DocumentOutcome::Checked;
}

}  // namespace plchook::lint
