// The rules of the pragma check, in one table: what the DLL writes in a record and what the lint's
// reports say of it. Portable and allocation-free; the DLL keeps only the records' texts.
#ifndef PLCHOOK_PRAGMA_RULES_H
#define PLCHOOK_PRAGMA_RULES_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plchook::pragma {

#define PLCHOOK_RANGE_HELP \
  "Make the lower bound smaller than the upper one, or remove the bound that is wrong."

// X(Name, id, code, message, summary, details, help): Name in PascalCase (Rule::kName), the id
// stable for CI suppressions and filters, the record's code and message, then the lint's texts:
// one sentence, what it means, what to do. Reports list the rules in this order.
#define PLCHOOK_PRAGMA_RULES(X)                                                                  \
  X(SubindexNotZero, "subindex-not-zero", 1, "'subindex' muss 0 sein",                           \
    "The subindex of a parameter list is not 0.",                                                \
    "A pragma with the key 'parameter list' has a subindex= other than 0.", "Write subindex=0.") \
  X(BasesubindexNotOne, "basesubindex-not-one", 1, "'basesubindex' muss 1 sein",                 \
    "The base subindex of an array-template instance list is not 1.",                            \
    "A pragma with the keys 'instance list' and 'template=ARRAY' has a basesubindex= other "     \
    "than 1.",                                                                                   \
    "Write basesubindex=1.")                                                                     \
  X(SelectTextSyntax, "selecttext-syntax", 1, "Syntax-Error in 'SelectText'",                    \
    "A SelectText list is malformed.",                                                           \
    "Each entry of SelectText=\"...\" is a number, a colon and a text; entries are separated "   \
    "by semicolons, and the list ends at a double quote.",                                       \
    "Write the list as SelectText=\"1:On;2:Off\".")                                              \
  X(SelectTextSemicolon, "selecttext-semicolon", 1, "Syntax-Error in 'SelectText': ; fehlt",     \
    "A semicolon is missing between two SelectText entries.",                                    \
    "An entry of a SelectText list ended at a line end is followed by another entry without a "  \
    "semicolon.",                                                                                \
    "End the entry with a semicolon before its line end.")                                       \
  X(MinInternSyntax, "minintern-syntax", 6, "Wrong syntax for 'MinIntern'",                      \
    "The value of MinIntern= is not a number.",                                                  \
    "MinIntern= is followed by something other than a number or a boolean.",                     \
    "Write a number right after the equals sign.")                                               \
  X(MaxInternSyntax, "maxintern-syntax", 6, "Wrong syntax for 'MaxIntern'",                      \
    "The value of MaxIntern= is not a number.",                                                  \
    "MaxIntern= is followed by something other than a number or a boolean.",                     \
    "Write a number right after the equals sign.")                                               \
  X(MinExternSyntax, "minextern-syntax", 6, "Wrong syntax for 'MinExtern'",                      \
    "The value of MIN= is not a number.",                                                        \
    "MIN= (MinExtern) is followed by something other than a number or a boolean.",               \
    "Write a number right after the equals sign.")                                               \
  X(MaxExternSyntax, "maxextern-syntax", 6, "Wrong syntax for 'MaxExtern'",                      \
    "The value of MAX= is not a number.",                                                        \
    "MAX= (MaxExtern) is followed by something other than a number or a boolean.",               \
    "Write a number right after the equals sign.")                                               \
  X(ValueSyntax, "value-syntax", 6, "Wrong syntax for 'value'",                                  \
    "The initial value is not a number.",                                                        \
    "value= is followed by something other than a number, a boolean or a quoted string.",        \
    "Write a number right after the equals sign.")                                               \
  X(InternalRangeEmpty, "internal-range-empty", 4, "MinIntern >= MaxIntern",                     \
    "The internal range is empty.", "MinIntern is not smaller than MaxIntern.",                  \
    PLCHOOK_RANGE_HELP)                                                                          \
  X(ExternalRangeEmpty, "external-range-empty", 5, "MinExtern >= MaxExtern",                     \
    "The external range is empty.", "MIN (MinExtern) is not smaller than MAX (MaxExtern).",      \
    PLCHOOK_RANGE_HELP)                                                                          \
  X(InitValueOutsideRange, "init-value-outside-range", 6,                                        \
    "Init value not between MinExtern and MaxExtern",                                            \
    "The initial value lies outside the external range.",                                        \
    "value= is below MIN or above MAX (with MIN equal to MAX on both ranges: not equal to "      \
    "MIN).",                                                                                     \
    "Change the initial value or the range.")

enum class Rule : uint8_t {
#define PLCHOOK_RULE_ENUMERATOR(name, ...) k##name,
  PLCHOOK_PRAGMA_RULES(PLCHOOK_RULE_ENUMERATOR)
#undef PLCHOOK_RULE_ENUMERATOR
};

// A row of the table; the lint's own rules are written in the same shape, with code 0 and no
// message.
struct RuleText {
  std::string_view id;
  std::string_view name;
  int32_t code;
  std::string_view message;
  std::string_view summary;
  std::string_view details;
  std::string_view help;
};

inline constexpr RuleText kRules[] = {
#define PLCHOOK_RULE_ROW(name, id, code, message, summary, details, help) \
  {id, #name, code, message, summary, details, help},
    PLCHOOK_PRAGMA_RULES(PLCHOOK_RULE_ROW)
#undef PLCHOOK_RULE_ROW
};

inline constexpr std::size_t kRuleCount = sizeof kRules / sizeof kRules[0];

// A record names one rule, and an id one row: the lint finds a record's rule by its code and
// message, and filters by id.
constexpr bool RowsAreDistinct() {
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    if (kRules[i].message.empty()) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (kRules[i].id == kRules[j].id) return false;
      if (kRules[i].code == kRules[j].code && kRules[i].message == kRules[j].message) return false;
    }
  }
  return true;
}
static_assert(RowsAreDistinct(), "each rule has an id, a code and a message of its own");

// What a record of each rule carries, taken from the table when compiled: the check reads this,
// so that the reports' texts stay out of the DLL.
struct RuleRecord {
  std::string_view message;
  int32_t code;
};
struct RuleRecords {
  RuleRecord of[kRuleCount] = {};
  constexpr RuleRecords() {
    for (std::size_t i = 0; i < kRuleCount; ++i) of[i] = {kRules[i].message, kRules[i].code};
  }
  constexpr const RuleRecord& operator[](Rule rule) const {
    return of[static_cast<std::size_t>(rule)];
  }
};
inline constexpr RuleRecords kRuleRecords{};

// The list lives on in kRules and Rule.
#undef PLCHOOK_PRAGMA_RULES
#undef PLCHOOK_RANGE_HELP

}  // namespace plchook::pragma

#endif
