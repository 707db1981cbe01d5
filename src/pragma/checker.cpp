#include "pragma/checker.h"

#include "bounded_text.h"
#include "pragma/scanner.h"
#include "pragma/select_text.h"

namespace plchook::pragma {
namespace {

struct RangeValue {
  int64_t value = 0;
  bool present = false;
};

struct RangeKey {
  FoldedKey key;
  std::string_view syntaxMessage;
};

constexpr std::size_t kRangeKeyCount = 5;

// Folded once: the ANSI code page does not change while the process runs.
struct Keys {
  FoldedKey parameterList{"parameter list"};
  FoldedKey subindex{"subindex="};
  FoldedKey instanceList{"instance list"};
  FoldedKey templateArray{"template=ARRAY"};
  FoldedKey baseSubindex{"basesubindex="};
  FoldedKey stringValue{"value='"};
  // Read in this order; their syntax messages follow it.
  RangeKey range[kRangeKeyCount] = {
      {"MinIntern=", "Wrong syntax for 'MinIntern'"},
      {"MaxIntern=", "Wrong syntax for 'MaxIntern'"},
      {"MIN=", "Wrong syntax for 'MinExtern'"},
      {"MAX=", "Wrong syntax for 'MaxExtern'"},
      {"value=", "Wrong syntax for 'value'"},
  };
};

const Keys& CheckerKeys() {
  static const Keys keys;
  return keys;
}

constexpr int32_t kCodeList = 1;
constexpr int32_t kCodeInternalRange = 4;
constexpr int32_t kCodeExternalRange = 5;
constexpr int32_t kCodeValue = 6;

class Findings {
 public:
  Findings(std::string_view text, PragmaMessage* records) : text_(text), records_(records) {}

  void Add(std::string_view message, int32_t code) {
    if (records_ != nullptr) {
      AddPragmaMessage(text_, count_, records_, message, 1, code);
    } else {
      ++count_;
    }
  }
  int32_t count() const { return count_; }

 private:
  std::string_view text_;
  PragmaMessage* records_;
  int32_t count_ = 0;
};

void CheckLists(const FoldedText& text, const Keys& keys, Findings& findings) {
  int64_t value = 0;
  if (FindKeyPos(text, keys.parameterList) >= 0 && ParseNumberValue(text, keys.subindex, value) &&
      value != 0) {
    findings.Add("'subindex' muss 0 sein", kCodeList);
  }
  if (FindKeyPos(text, keys.instanceList) >= 0 && FindKeyPos(text, keys.templateArray) >= 0 &&
      ParseNumberValue(text, keys.baseSubindex, value) && value != 1) {
    findings.Add("'basesubindex' muss 1 sein", kCodeList);
  }
  std::string_view errText;
  const int32_t listResult = CheckSelectText(text, errText);
  if (listResult > 0) findings.Add(errText, listResult);
}

void CheckRanges(const FoldedText& text, const Keys& keys, Findings& findings) {
  // A quoted string value has no range to lie in.
  if (FindKeyPos(text, keys.stringValue) >= 0) return;

  RangeValue values[kRangeKeyCount];
  for (std::size_t i = 0; i < kRangeKeyCount; ++i) {
    int64_t value = 0;
    if (ParseNumberValue(text, keys.range[i].key, value)) {
      values[i] = {value, true};
    } else if (value != kValueAbsent) {
      // Malformed: reported, then left out of the comparisons, where the reader's status would
      // stand in for a bound.
      findings.Add(keys.range[i].syntaxMessage, kCodeValue);
    }
  }
  const RangeValue& minIntern = values[0];
  const RangeValue& maxIntern = values[1];
  const RangeValue& minExtern = values[2];
  const RangeValue& maxExtern = values[3];
  const RangeValue& initValue = values[4];

  if (minIntern.present && maxIntern.present && minExtern.present && maxExtern.present &&
      minIntern.value == maxIntern.value && minExtern.value == maxExtern.value) {
    // A fixed value: both ranges are a single point, and only the initial value can be wrong.
    if (initValue.present && initValue.value != minExtern.value) {
      findings.Add("Init value not between MinExtern and MaxExtern", kCodeValue);
    }
    return;
  }
  if (minIntern.present && maxIntern.present && minIntern.value >= maxIntern.value) {
    findings.Add("MinIntern >= MaxIntern", kCodeInternalRange);
  }
  if (minExtern.present && maxExtern.present && minExtern.value >= maxExtern.value) {
    findings.Add("MinExtern >= MaxExtern", kCodeExternalRange);
  }
  if (initValue.present && ((minExtern.present && initValue.value < minExtern.value) ||
                            (maxExtern.present && initValue.value > maxExtern.value))) {
    findings.Add("Init value not between MinExtern and MaxExtern", kCodeValue);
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

int32_t CheckPragma(const char* pragmaText, int32_t* messageCount, PragmaMessage* messages) {
  if (messageCount != nullptr) *messageCount = 0;
  const FoldedText text(pragmaText != nullptr ? std::string_view(pragmaText) : std::string_view());
  Findings findings(text.text(), messages);
  const Keys& keys = CheckerKeys();
  CheckLists(text, keys, findings);
  CheckRanges(text, keys, findings);
  if (messageCount != nullptr) *messageCount = findings.count();
  return findings.count() <= 0 ? kPragmaClean : kPragmaHasFindings;
}

}  // namespace plchook::pragma
