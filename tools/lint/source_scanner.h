#ifndef PLCHOOK_LINT_SOURCE_SCANNER_H
#define PLCHOOK_LINT_SOURCE_SCANNER_H

#include <array>
#include <bitset>
#include <cstddef>
#include <string_view>
#include <vector>

namespace plchook::lint {

// Where something starts in a source: byte offset from 0, line from 1, column in bytes from 1.
// Lines end at LF, CR LF or a lone CR.
struct SourcePosition {
  std::size_t offset;
  std::size_t line;
  std::size_t column;
};

// A pragma `{ ... }` closed by its first `}`, as the host reads it.
struct SourcePragma {
  SourcePosition at;      // the opening brace
  std::string_view text;  // between the braces
};

// What keeps the scanner from checking a source to its end, or part of it.
enum class Lexical {
  UnclosedString,   // a quote still open at the end of its line (scanning goes on at the next)
  UnclosedComment,  // a block comment still open at the end of the source
  UnclosedPragma,   // a `{` still open at the end of the source
};

// A closed comment: its text between the markers, and the offset just past its end.
struct SourceComment {
  SourcePosition at;  // its first marker
  std::string_view text;
  std::size_t end;
};

struct LexicalFinding {
  Lexical kind;
  SourcePosition at;  // the opening quote, comment marker or brace
};

struct ScanOptions {
  // Block comments nest, each kind within itself: `(* (* *) *)` and `/* /* */ */`.
  bool nestedComments = false;
  // The source's double-byte code page: pairs[lead][trail] when the two bytes are one character,
  // whose second byte is then never a delimiter. A lead byte before any other byte stands alone,
  // and that byte is read on its own, as the check and the reports read it.
  std::array<std::bitset<256>, 256> pairs{};
};

struct SourceScan {
  std::vector<SourcePragma> pragmas;
  std::vector<LexicalFinding> findings;
};

// What a scan finds, told as it finds it: in source order, pragmas and findings interleaved.
class ScanVisitor {
 public:
  virtual ~ScanVisitor() = default;
  virtual void Pragma(const SourcePragma& pragma) = 0;
  virtual void Finding(const LexicalFinding& finding) = 0;
  virtual void Comment(const SourceComment&) {}
};
void ScanSource(std::string_view source, const ScanOptions& options, ScanVisitor& visitor);

// A point the scan passes in code: its offset, its line and the offset its line begins at.
struct ScanPoint {
  std::size_t offset;
  std::size_t line;
  std::size_t lineStart;
};
// Scans `source` from `from`, in code, as ScanSource scans from the start, and stops at the first
// point at or past `end` where it is in code (the source's end at the latest), which it returns.
// So a source is scanned in stretches: one that begins where another stopped goes on as one scan.
// Lines are counted on from `from.line`.
ScanPoint ScanStretch(std::string_view source, ScanPoint from, std::size_t end,
                      const ScanOptions& options, ScanVisitor& visitor);

// The pragmas of IEC 61131-3 source text outside comments `(* *)`, `/* */`, `// ...` and string
// literals `'...'`, `"..."` (with `$` escapes), and everything that was left open.
SourceScan ScanSource(std::string_view source, const ScanOptions& options = {});

}  // namespace plchook::lint

#endif
