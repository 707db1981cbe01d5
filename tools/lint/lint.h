#ifndef PLCHOOK_LINT_LINT_H
#define PLCHOOK_LINT_LINT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

// Every rule, the lint's own first; the last one takes any record the check's table does not know.
const std::vector<Rule>& Rules();
// The rule of a record of the check: the one with its code and message, else the last.
std::size_t RuleIndexOfRecord(int32_t code, std::string_view message);
std::size_t RuleIndexOf(Lexical kind);

struct Finding {
  std::string file;           // as the user named it; reports write it by DisplayName
  std::size_t line;           // from 1
  std::size_t column;         // in bytes from 1
  std::size_t unicodeColumn;  // in UTF-16 code units from 1
  int32_t code;               // the record's code; 0 for the lint's own findings
  std::size_t rule;           // index into Rules()
  std::string message;        // ANSI bytes, without the quoted pragma
  std::string record;         // ANSI bytes, the record's whole text; empty for the lint's own
};

// A file that could not be read, or not to its end.
struct FileError {
  std::string file;    // as the user named it
  std::string reason;  // UTF-8
};

struct LintResult {
  std::size_t files = 0;    // checked, wholly or in part
  std::size_t pragmas = 0;  // handed to the check
  std::vector<Finding> findings;
  std::vector<FileError> errors;
};

struct LintContext {
  PragmaCheck check;
  ToUtf8 toUtf8;
  ScanOptions scan;
};

// Checks every pragma of one source and appends what it found, each at the pragma's brace (the
// lint's own findings at the opening that was left open). A source with a NUL byte is not
// checked: it is an error of the result.
void LintSource(const std::string& file, std::string_view source, const LintContext& context,
                LintResult& result);

// Exit status of a lint run: 2 when a file could not be checked, else 1 with findings, else 0.
int ExitStatus(const LintResult& result);

}  // namespace plchook::lint

#endif
