#ifndef PLCHOOK_PRAGMA_CHECKER_H
#define PLCHOOK_PRAGMA_CHECKER_H

#include <cstdint>
#include <string_view>

#include "case_fold.h"
#include "plchook.h"

namespace plchook::pragma {

class KeySet;

// Results of the check.
enum CheckResult : int32_t { kPragmaHasFindings = 0, kPragmaClean = 1 };

// Bytes of the pragma quoted at the end of every message.
constexpr std::size_t kQuotedPragmaBytes = 50;

// Writes record number `count` (code, flag and text, nothing else) and adds 1 to the count; with
// null records, or a count outside the host's array, nothing. The text is `message`, then
// ` (pragma "`, the first 50 bytes of the pragma and `...")`.
void AddPragmaMessage(std::string_view pragmaText, int32_t& count, PragmaMessage* records,
                      std::string_view message, uint8_t flag, int32_t code) noexcept;

// The whole check behind HDllCheckPragma: 1 when nothing was found, else 0. A null text is an
// empty one. A null count is not written; with null records the findings are counted, not stored.
int32_t CheckPragma(const char* pragmaText, int32_t* messageCount,
                    PragmaMessage* messages) noexcept;
// The same under a given folding: another code page's than the process's (the native lint, tests).
int32_t CheckPragmaFolded(const char* pragmaText, int32_t* messageCount, PragmaMessage* messages,
                          const FoldTable& fold) noexcept;

// The keys the check looks for, in one set; for tests of their search.
const KeySet& CheckedKeys() noexcept;

}  // namespace plchook::pragma

#endif
