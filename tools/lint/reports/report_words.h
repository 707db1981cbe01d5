#ifndef PLCHOOK_LINT_REPORTS_REPORT_WORDS_H
#define PLCHOOK_LINT_REPORTS_REPORT_WORDS_H

#include <cstdint>
#include <string>

#include "lint.h"

namespace plchook::lint {

// What several formats say in the same words.

// `N finding(s) in M pragma(s) of K file(s)`, then what was suppressed, known and not checked.
std::string Summary(const LintTotals& totals);
// `N baselined finding(s) are fixed; write the baseline again to drop them`
std::string FixedSummary(const LintTotals& totals);
// ` [code N]` after a finding's message.
void AppendCode(std::string& out, std::int32_t code);
// The JSON formats' --list-rules: an array of objects, a rule a line, its id under `idKey` and
// its summary under `summaryKey`.
std::string JsonRuleArray(const char* idKey, const char* summaryKey);

}  // namespace plchook::lint

#endif
