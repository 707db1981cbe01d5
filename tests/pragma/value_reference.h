// The value after a key read plainly, its number by the C library's conversion: the tests' and the
// fuzzer's reference for the checker's value reader.
#ifndef PLCHOOK_TESTS_PRAGMA_VALUE_REFERENCE_H
#define PLCHOOK_TESTS_PRAGMA_VALUE_REFERENCE_H

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "case_fold.h"
#include "pragma/scanner.h"

namespace plchook_test {

// What ParseNumberValueAt must give at `start` of `text` (-1: an absent key); `folded` is the text
// folded as a whole.
inline plchook::pragma::NumberValue ReferenceValue(std::string_view text, std::string_view folded,
                                                   int32_t start) {
  using plchook::pragma::ValueKind;
  if (start < 0) return {ValueKind::kAbsent, 0};
  const auto at = [&](std::size_t p) { return p < text.size() ? text[p] : '\0'; };
  const auto digit = [&](std::size_t p) { return at(p) >= '0' && at(p) <= '9'; };
  std::size_t p = static_cast<std::size_t>(start);
  const bool quoted = at(p) == '"';
  if (quoted && at(++p) == '"') return {ValueKind::kEmptyQuotes, 0};
  std::size_t end = p + (at(p) == '+' || at(p) == '-' ? 1 : 0);
  const bool signedNumber = end > p;
  if (digit(end)) {
    while (digit(end)) ++end;
    if (quoted && at(end) != '"') return {ValueKind::kMalformed, 0};
    // strtoll saturates beyond 64 bits, as the reader must.
    const std::string number(text.substr(p, end - p));
    return {ValueKind::kRead, std::strtoll(number.c_str(), nullptr, 10)};
  }
  if (signedNumber) return {ValueKind::kMalformed, 0};
  for (const auto& [word, value] :
       {std::pair<std::string_view, int64_t>{"TRUE", 1}, {"FALSE", 0}}) {
    if (folded.substr(p).substr(0, word.size()) != word) continue;
    if (quoted && at(p + word.size()) != '"') return {ValueKind::kUnclosedBoolean, value};
    return {ValueKind::kRead, value};
  }
  return {ValueKind::kMalformed, 0};
}

inline plchook::pragma::NumberValue ReferenceValue(std::string_view text, int32_t start,
                                                   const plchook::FoldTable& fold) {
  std::string folded(text);
  plchook::FoldToUpper(folded.data(), folded.size(), fold);
  return ReferenceValue(text, folded, start);
}

}  // namespace plchook_test

#endif
