#ifndef PLCHOOK_HOST_LINT_H
#define PLCHOOK_HOST_LINT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plchook.h"

namespace plchook_host {

// The pragma check as HDllCheckPragma offers it (text, count, records).
using PragmaCheck = std::function<int32_t(const char*, int32_t*, PragmaMessage*)>;

struct LintFinding {
  std::string file;
  std::size_t line;
  std::size_t column;
  int32_t code;         // the record's code; 0 for a pragma that is not closed
  std::string message;  // the record's message without the quoted pragma
  std::string record;   // the record's whole text, empty for a pragma that is not closed
};

struct LintResult {
  std::size_t files = 0;
  std::size_t pragmas = 0;
  std::vector<LintFinding> findings;
};

// Checks every pragma of one source file and appends its findings, each at the pragma's brace.
void LintSource(const std::string& file, std::string_view source, const PragmaCheck& check,
                LintResult& result);

// `FILE:LINE:COL: error: MESSAGE [code N]`, as compilers write it.
std::string FormatFinding(const LintFinding& finding);
// `N finding(s) in M pragma(s) of K file(s)`.
std::string FormatSummary(const LintResult& result);
// One JSON object: files, pragmas and the findings with all their fields.
std::string FormatJson(const LintResult& result);

// `text` with line ends, tabs and other control bytes written as escapes, for one-line output.
std::string Printable(std::string_view text);

}  // namespace plchook_host

#endif
