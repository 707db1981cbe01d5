#ifndef PLCHOOK_LINT_SERVER_DOCUMENT_LINT_H
#define PLCHOOK_LINT_SERVER_DOCUMENT_LINT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "baseline.h"

namespace plchook::lint_server {

// What a lint of an editor's text is asked, from the client's settings and the workspace's.
struct LintSettings {
  unsigned codePage = 1252;
  std::optional<bool> nestedComments;  // none: as an export's header says, else not
  std::vector<bool> ignored;           // by index into the rules, as the options make it
  // The baseline's entries, and the place (BaselinePlace) of the folder they are relative to.
  std::vector<lint::BaselineEntry> baseline;
  std::string baselineFolder;
};

// A finding in an editor's text, by UTF-8 offsets of the text.
struct TextFinding {
  std::size_t begin, end;
  std::string rule;     // its id, or empty for the text's encoding
  std::string message;  // UTF-8, as the reports write it
};

// An edit of the text: [begin, end) replaced.
struct TextEdit {
  std::size_t begin, end;
  std::string text;
};

// A key of a pragma under a text offset.
struct KeyAt {
  std::size_t begin, end;
  std::string_view key, meaning, asks;
};

// The lint, as the command line lints one source, on texts an editor holds.
class DocumentLinter {
 public:
  // Why the settings cannot be used (a code page without a table), empty when they can; the
  // settings before stay then.
  std::string Configure(const LintSettings& settings);

  // The findings of `text`, which names `path` (a file's path, '/'-separated, or empty), in text
  // order, the suppressed and the baseline's left out. A text holding U+FFFD, which an editor
  // writes for bytes it could not decode, has one finding saying so.
  std::vector<TextFinding> Lint(std::string_view path, std::string_view text) const;

  // The edits that suppress the finding of `rule` at `begin` by a comment, as the lint reads
  // suppressions: extending the comment there, or a new one at the end of the pragma's line,
  // or alone on the line above. Each leaves that finding out and adds none.
  struct Fix {
    std::string title;
    TextEdit edit;
  };
  std::vector<Fix> SuppressionFixes(std::string_view path, std::string_view text, std::size_t begin,
                                    const std::string& rule) const;

  // The key of the check under `offset` in a pragma, if any.
  std::optional<KeyAt> KeyUnder(std::string_view text, std::size_t offset) const;
  // Whether `offset` lies inside a pragma, between its braces.
  bool InPragma(std::string_view text, std::size_t offset) const;

 private:
  bool Nested() const { return settings_.nestedComments.value_or(false); }

  LintSettings settings_;
};

// Every key of the check, in the table's order.
std::vector<KeyAt> PragmaKeys();

}  // namespace plchook::lint_server

#endif
