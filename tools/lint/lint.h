#ifndef PLCHOOK_LINT_LINT_H
#define PLCHOOK_LINT_LINT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plchook.h"
#include "source_scanner.h"

namespace plchook::pragma {
struct RuleText;  // src/pragma/rules.h, which the lint's own sources include
}  // namespace plchook::pragma

namespace plchook::lint {

// The pragma check as HDllCheckPragma offers it (text, count, records).
using PragmaCheck = std::function<int32_t(const char*, int32_t*, PragmaMessage*)>;

// Bytes of the ANSI code page (sources, the DLL's messages) to UTF-8.
using ToUtf8 = std::function<std::string(std::string_view)>;

// One kind of finding, with the texts a report shows for it: the pragma check's rules (its table
// beside the checker), the lint's own and one for any message the check's table does not know.
using Rule = pragma::RuleText;

// Every rule, a rule's index its place here (SARIF's ruleIndex): first the lint's own (the
// lexical ones in the order of Lexical, `pragma-message`, which takes any record the check's
// table does not know, and the suppressions' own), then the check's table in its order. So a
// rule added at the end of the check's table leaves every other index as it was.
const std::vector<Rule>& Rules();
// Rules() as it would be with `checkRules` for the check's table.
std::vector<Rule> RuleList(const Rule* checkRules, std::size_t count);
// The rule of a record of the check: the one with its code and message, else `pragma-message`.
std::size_t RuleIndexOfRecord(int32_t code, std::string_view message);
std::size_t RuleIndexOf(Lexical kind);
// The rule with this id, or Rules().size().
std::size_t RuleIndexOfId(std::string_view id);
// What the lint's suppressions say of themselves.
std::size_t InvalidSuppressionRule();
std::size_t UnusedSuppressionRule();
// A character of a source that the host's code page cannot hold.
std::size_t UnheldCharacterRule();
// After a finding of this rule (an unclosed comment or pragma) the rest of its file was not
// checked: nothing leaves it out of a report.
bool StopsTheCheck(std::size_t rule);
// Whether a comment or a baseline can hide this rule's findings: not those that stop the check,
// nor those of suppressions themselves, which are fixed in the source.
bool IsHideable(std::size_t rule);
// Why a comment or a baseline cannot hide it; empty when it can.
std::string_view WhyNotHideable(std::size_t rule);
// The lint's own rules (lexical, of suppressions, and unheld characters) but `pragma-message`:
// a finding of one that holds no message says its rule's summary. Not whether a comment or a
// baseline can hide it (unclosed-string is own and hideable): IsHideable says that.
bool IsOwnRule(std::size_t rule);

// One finding, by offsets: its file and texts are held once by the result that holds it. A
// finding of a rule of the check's table says that rule's message and holds no text of its own.
// Built by name: each field begins empty.
struct Finding {
  std::size_t line = 0;           // from 1
  std::size_t column = 0;         // in bytes from 1
  std::size_t unicodeColumn = 0;  // in UTF-16 code units from 1
  // From the pragma's text and which occurrence of that text in the file it is (when asked).
  std::uint64_t fingerprint = 0;
  std::size_t textAt = 0;           // in LintResult::texts: its message, then its record
  std::uint32_t file = 0;           // index into LintResult::names
  int32_t code = 0;                 // the record's code; 0 for the lint's own findings
  std::uint32_t messageLength = 0;  // 0: its rule's own text
  std::uint16_t recordLength = 0;   // kept only when asked for
  std::uint16_t rule = 0;           // index into Rules()
  bool recordAfterMessage = false;  // else the message is the record's beginning
  bool suppressed = false;          // by a comment in the source: in SARIF only, marked so
  // The low half of the fingerprint a version-1 baseline gave it, when asked: enough to know
  // such a baseline's entries again among one file's findings of one rule.
  std::uint32_t version1Fingerprint = 0;
};

// Whether `a` comes before `b` in their file: by line, then by column.
inline bool InSourceOrder(const Finding& a, const Finding& b) {
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}

// A file that could not be read, or not to its end.
struct FileError {
  std::string file;    // as the user named it
  std::string reason;  // UTF-8
};

struct LintResult {
  std::size_t files = 0;       // checked, wholly or in part
  std::size_t passedOver = 0;  // met in a walk, but holding no IEC text (an .xml of another kind)
  std::size_t pragmas = 0;     // handed to the check
  std::vector<Finding> findings;
  std::vector<FileError> errors;
  std::vector<std::string> names;  // the files findings are in, as the user named them
  std::string texts;               // the findings' messages and records, ANSI bytes

  const std::string& File(const Finding& f) const { return names[f.file]; }
  // Without the quoted pragma; the lint's own findings say their rule's summary.
  std::string_view Message(const Finding& f) const;
  // The record's whole text; empty for the lint's own findings.
  std::string_view Record(const Finding& f) const {
    return std::string_view(texts).substr(f.textAt + (f.recordAfterMessage ? f.messageLength : 0),
                                          f.recordLength);
  }
  // A finding in `file` (the last one named, or a new name) with texts of its own.
  void Add(const std::string& file, std::size_t line, std::size_t column, std::size_t unicodeColumn,
           int32_t code, std::size_t rule, std::string_view message, std::string_view record);
  // Another result's counts, findings and errors after these; without records when asked.
  void Append(const LintResult& part, bool records = true);
};

// What a run counts as it goes, when its findings are not kept.
struct LintTotals {
  std::size_t files = 0;
  std::size_t passedOver = 0;
  std::size_t pragmas = 0;
  std::size_t findings = 0;    // reported: neither suppressed nor known
  std::size_t suppressed = 0;  // by comments in the sources
  std::vector<FileError> errors;
  // With a baseline: the findings it holds, left out, and its entries this run did not meet.
  bool baselined = false;
  std::size_t known = 0;
  std::vector<std::pair<std::string, std::string>> fixed;  // file and rule id, sorted
  // Nothing was linted and no report may be written (the report would overwrite a source).
  bool refused = false;
  // Links to folders a walk did not follow: they lead outside the folders given.
  std::vector<std::string> notFollowed;
  // The baseline asked for could not be written (said to the run's complaint, not a file's).
  bool baselineUnwritten = false;

  void Count(const LintResult& part);
};

struct LintContext {
  PragmaCheck check;
  ToUtf8 toUtf8;
  ScanOptions scan;
};

// Threads a run lends a large source: forEach(count, task) runs task(0) to task(count - 1), on
// up to `width` threads at once, and returns when all have returned.
struct Parallel {
  std::size_t width;
  std::function<void(std::size_t count, const std::function<void(std::size_t)>& task)> forEach;
};

// What a run asks of each source beyond the check.
struct LintChoices {
  std::vector<bool> ignored;          // by index into Rules(); rules past its end are on
  bool fingerprints = false;          // for a baseline
  bool version1Fingerprints = false;  // also those of version 1, for a baseline of that form
  bool records = true;                // each finding's record, for reports that show it
  // With threads to lend, a source is scanned in stretches of at least this many bytes at once
  // (the check must allow it); its findings are those of one scan.
  const Parallel* parallel = nullptr;
  std::size_t stretchBytes = std::size_t{1} << 17;
  // A source's findings come in parts of about this many (parts are what a report is written
  // in; a pragma's findings stay in one): few enough that a part's room, and its lines of a
  // report, come from the allocator's heap rather than from mappings of their own, which cost
  // a system call and fresh pages each.
  std::size_t partFindings = 1024;
  // How often each pragma text (by hash, of each fingerprint's form) was met before in the same
  // file, counted on as the source is scanned: a container's elements are sources of one file.
  struct Occurrences {
    std::unordered_map<std::uint64_t, std::uint32_t> byHash, byHash1;
  };
  Occurrences* fileOccurrences = nullptr;

  bool Ignores(std::size_t rule) const { return rule < ignored.size() && ignored[rule]; }
};

// What LintSource reuses from one source to the next; one for each thread.
struct LintScratch {
  std::string text;  // a pragma's text with its NUL
  // Zero except while the check writes: it is cleared after each call as far as it was written.
  PragmaMessage records[PLCHOOK_PRAGMA_MAX_MESSAGES] = {};
};

// Whether `source` holds a NUL byte, which no source of text does: then `error` says on which
// line. It stops at the first NUL, so a huge file of zeros is judged by its first page.
bool NulByteError(const std::string& file, std::string_view source, FileError& error);

// Checks every pragma of one source and appends what it found, each at the pragma's brace (the
// lint's own findings at the opening that was left open). A source with a NUL byte is not
// checked: it is an error of the result. A comment `plchook-lint: ignore RULE[,RULE...]` on a
// pragma's line, or alone on the line above, marks that pragma's findings of those rules
// suppressed; a suppression that names no such rule, or suppresses nothing, is a finding.
void LintSource(const std::string& file, std::string_view source, const LintContext& context,
                const LintChoices& choices, LintResult& result, LintScratch& scratch);
// The same as parts, appended in order: one for each stretch of a large source that the threads
// lent scanned at once, else one, each naming the file once.
void LintSource(const std::string& file, std::string_view source, const LintContext& context,
                const LintChoices& choices, std::vector<LintResult>& parts, LintScratch& scratch);
void LintSource(const std::string& file, std::string_view source, const LintContext& context,
                LintResult& result);

// Exit status of a lint run: 2 when a file could not be checked, else 1 with findings, else 0.
int ExitStatus(const LintResult& result);
int ExitStatus(const LintTotals& totals);

}  // namespace plchook::lint

#endif
