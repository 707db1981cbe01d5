#include "pragma/checker.h"

#include <iterator>

#include "bounded_text.h"
#include "pragma/keys.h"
#include "pragma/rules.h"
#include "pragma/scanner.h"
#include "pragma/select_text.h"
#include "pragma/simd.h"

namespace plchook::pragma {
namespace {

struct RangeValue {
  int64_t value = 0;
  bool present = false;
};

// Every key the rules look for, found together in one pass (keys.h). One the pass cannot take
// through an anchor is found by a pass of its own.
#define PLCHOOK_KEY_NAME(name, text, ...) name,
enum Key : std::size_t { PLCHOOK_PRAGMA_KEYS(PLCHOOK_KEY_NAME) };
#undef PLCHOOK_KEY_NAME
#define PLCHOOK_KEY_TEXT(name, text, ...) text,
constexpr std::string_view kKeyTexts[] = {PLCHOOK_PRAGMA_KEYS(PLCHOOK_KEY_TEXT)};
#undef PLCHOOK_KEY_TEXT
constexpr KeySet kKeys(kKeyTexts);

// The range keys in the order they are read and reported, each with its syntax rule.
struct RangeKey {
  Key key;
  Rule syntaxRule;
};
// CheckRanges picks its values by row number, so moving a row here without changing it there would
// mix up the limits.
constexpr RangeKey kRangeKeys[] = {
    {kMinIntern, Rule::kMinInternSyntax}, {kMaxIntern, Rule::kMaxInternSyntax},
    {kMinExtern, Rule::kMinExternSyntax}, {kMaxExtern, Rule::kMaxExternSyntax},
    {kInitValue, Rule::kValueSyntax},
};
constexpr std::size_t kRangeKeyCount = std::size(kRangeKeys);

class Findings {
 public:
  Findings(std::string_view text, PragmaMessage* records) noexcept
      : text_(text), records_(records) {}

  // With records the count stops at PLCHOOK_PRAGMA_MAX_MESSAGES, because AddPragmaMessage raises
  // it only for a record it writes; without records it has no such limit.
  void Add(Rule rule) noexcept {
    if (records_ != nullptr) {
      const RuleRecord& record = kRuleRecords[rule];
      AddPragmaMessage(text_, count_, records_, record.message, 1, record.code);
    } else {
      ++count_;
    }
  }
  int32_t count() const noexcept { return count_; }

 private:
  std::string_view text_;
  PragmaMessage* records_;
  int32_t count_ = 0;
};

// A negative position means the key was not found. A subindex that cannot be read is passed over
// here, whereas CheckRanges reports malformed values.
void CheckLists(const PragmaText& text, const KeyPositions& keys, Findings& findings) noexcept {
  if (keys.at[kParameterList] >= 0) {
    const NumberValue subindex = ParseNumberValueAt(text, keys.at[kSubindex]);
    if (subindex.kind == ValueKind::kRead && subindex.value != 0) {
      findings.Add(Rule::kSubindexNotZero);
    }
  }
  if (keys.at[kInstanceList] >= 0 && keys.at[kTemplateArray] >= 0) {
    const NumberValue baseSubindex = ParseNumberValueAt(text, keys.at[kBaseSubindex]);
    if (baseSubindex.kind == ValueKind::kRead && baseSubindex.value != 1) {
      findings.Add(Rule::kBasesubindexNotOne);
    }
  }
  // Read only when CheckSelectText returns true, so it needs no starting value; a select text adds
  // at most one finding.
  Rule listError;
  if (CheckSelectText(text, keys.at[kSelectText], listError)) findings.Add(listError);
}

// Syntax findings come first, in kRangeKeys order, then the comparisons. A quoted value returns
// before any limit is read, so malformed limits go unreported too.
void CheckRanges(const PragmaText& text, const KeyPositions& keys, Findings& findings) noexcept {
  // A quoted string value has no range to lie in.
  if (keys.at[kStringValue] >= 0) return;

  RangeValue values[kRangeKeyCount];
  for (std::size_t i = 0; i < kRangeKeyCount; ++i) {
    const NumberValue read = ParseNumberValueAt(text, keys.at[kRangeKeys[i].key]);
    if (read.kind == ValueKind::kRead) {
      values[i] = {read.value, true};
    } else if (read.kind != ValueKind::kAbsent) {
      // Malformed: reported, and left out of the comparisons.
      findings.Add(kRangeKeys[i].syntaxRule);
    }
  }
  const RangeValue& minIntern = values[0];
  const RangeValue& maxIntern = values[1];
  const RangeValue& minExtern = values[2];
  const RangeValue& maxExtern = values[3];
  const RangeValue& initValue = values[4];

  // Must precede the empty-range tests, which would report equal limits. With both internal limits
  // 5 and both external limits 10, an initial value of 10 passes and 11 gives one finding. If only
  // one range is a single point, the tests below report it as empty.
  if (minIntern.present && maxIntern.present && minExtern.present && maxExtern.present &&
      minIntern.value == maxIntern.value && minExtern.value == maxExtern.value) {
    // A fixed value: both ranges are a single point, and only the initial value can be wrong.
    if (initValue.present && initValue.value != minExtern.value) {
      findings.Add(Rule::kInitValueOutsideRange);
    }
    return;
  }
  if (minIntern.present && maxIntern.present && minIntern.value >= maxIntern.value) {
    findings.Add(Rule::kInternalRangeEmpty);
  }
  if (minExtern.present && maxExtern.present && minExtern.value >= maxExtern.value) {
    findings.Add(Rule::kExternalRangeEmpty);
  }
  // One external limit is enough: with MIN=5 and no MAX, an initial value of 3 is reported. The
  // internal limits play no part.
  if (initValue.present && ((minExtern.present && initValue.value < minExtern.value) ||
                            (maxExtern.present && initValue.value > maxExtern.value))) {
    findings.Add(Rule::kInitValueOutsideRange);
  }
}

}  // namespace

void AddPragmaMessage(std::string_view pragmaText, int32_t& count, PragmaMessage* records,
                      std::string_view message, uint8_t flag, int32_t code) noexcept {
  // The host's array holds this many; a record past it would land in someone else's memory.
  if (records == nullptr || count < 0 || count >= PLCHOOK_PRAGMA_MAX_MESSAGES) return;
  PragmaMessage& record = records[count];
  record.code = code;
  record.flag = flag;
  ComposeBounded(record.text,
                 {message, " (pragma \"", pragmaText.substr(0, kQuotedPragmaBytes), "...\")"});
  ++count;
}

const KeySet& CheckedKeys() noexcept { return kKeys; }

int32_t CheckPragma(const char* pragmaText, int32_t* messageCount,
                    PragmaMessage* messages) noexcept {
  return CheckPragmaFolded(pragmaText, messageCount, messages, ProcessFoldTable());
}

int32_t CheckPragmaFolded(const char* pragmaText, int32_t* messageCount, PragmaMessage* messages,
                          const FoldTable& fold) noexcept {
  if (messageCount != nullptr) *messageCount = 0;
  const PragmaText text(pragmaText != nullptr
                            ? std::string_view(pragmaText, simd::TextLength(pragmaText))
                            : std::string_view(),
                        fold);
  Findings findings(text.text(), messages);
  const KeyPositions keys = kKeys.Find(text);
  CheckLists(text, keys, findings);
  CheckRanges(text, keys, findings);
  if (messageCount != nullptr) *messageCount = findings.count();
  return findings.count() <= 0 ? kPragmaClean : kPragmaHasFindings;
}

}  // namespace plchook::pragma
