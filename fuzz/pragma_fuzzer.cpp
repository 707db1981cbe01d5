// Arbitrary bytes as a pragma text: the check must keep the record contract whatever it is given,
// under the build's folding and a double-byte one, and the one-pass key search must find what a
// search in a folded copy of the whole text finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "plchook.h"
#include "pragma/checker.h"
#include "pragma/double_byte_fold.h"
#include "pragma/key_search_reference.h"
#include "pragma/rules.h"
#include "pragma/scanner.h"
#include "pragma/select_text.h"
#include "pragma/select_text_reference.h"

namespace {

constexpr unsigned char kUntouched = 0xA5;

void Require(bool condition) {
  if (!condition) std::abort();
}

// The record is a rule's: its code and message, then the pragma's first 50 bytes in their frame.
void RequireRuleRecord(int32_t code, std::string_view text, std::string_view pragma) {
  const std::string tail = " (pragma \"" + std::string(pragma.substr(0, 50)) + "...\")";
  for (const plchook::pragma::RuleText& rule : plchook::pragma::kRules) {
    const std::string_view message = rule.message;
    if (code == rule.code && text.size() == message.size() + tail.size() &&
        text.substr(0, message.size()) == message && text.substr(message.size()) == tail) {
      return;
    }
  }
  std::abort();
}

constexpr std::string_view kKeys[] = {
    "parameter list", "subindex=",     "instance list", "template=ARRAY",
    "basesubindex=",  "SelectText=\"", "value='",       "MinIntern=",
    "MaxIntern=",     "MIN=",          "MAX=",          "value=",
};
constexpr plchook::pragma::KeySet kKeySet(kKeys);

// The scanners again on a copy with no NUL after it, where reading one byte too far is a heap
// overflow rather than a look at the terminator.
void ScanWithoutTerminator(std::string_view pragma, const plchook::FoldTable& fold) {
  std::unique_ptr<char[]> exact(new char[pragma.size() + (pragma.empty() ? 1 : 0)]);
  if (!pragma.empty()) std::memcpy(exact.get(), pragma.data(), pragma.size());
  const plchook::pragma::PragmaText text(std::string_view(exact.get(), pragma.size()), fold);
  plchook::pragma::Rule error{}, expectedError{};
  const int32_t listStart = plchook::pragma::FindKeyPos(text, plchook::pragma::kSelectTextKey);
  const bool expected = plchook_test::ReferenceSelectText(text.text(), listStart, expectedError);
  Require(plchook::pragma::CheckSelectText(text, listStart, error) == expected);
  Require(!expected || error == expectedError);
  const plchook::pragma::KeyPositions found = plchook::pragma::FindKeys(text, kKeySet);
  for (std::size_t k = 0; k < std::size(kKeys); ++k) {
    Require(found.at[k] == plchook_test::FoldedCopySearch(pragma, kKeys[k], fold));
    plchook::pragma::ParseNumberValueAt(text, found.at[k]);
  }
}

// Exactly the host's minimum of records, so a record past it is a heap overflow.
void CheckRecords(const char* text, std::string_view pragma, const plchook::FoldTable& fold) {
  std::unique_ptr<PragmaMessage[]> records(new PragmaMessage[PLCHOOK_PRAGMA_MAX_MESSAGES]);
  std::memset(records.get(), kUntouched, sizeof(PragmaMessage) * PLCHOOK_PRAGMA_MAX_MESSAGES);
  int32_t count = -7;

  const int32_t result = plchook::pragma::CheckPragmaFolded(text, &count, records.get(), fold);

  Require(count >= 0 && count <= PLCHOOK_PRAGMA_MAX_MESSAGES);
  Require(result == (count == 0 ? 1 : 0));
  for (int32_t i = 0; i < PLCHOOK_PRAGMA_MAX_MESSAGES; ++i) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&records[i]);
    std::size_t firstUntouched = 0;
    if (i < count) {
      const PragmaMessage& record = records[i];
      Require(record.flag == 1);
      const void* nul = std::memchr(record.text, '\0', PLCHOOK_PRAGMA_TEXT_SIZE);
      Require(nul != nullptr);
      const std::size_t length = static_cast<const char*>(nul) - record.text;
      RequireRuleRecord(record.code, std::string_view(record.text, length), pragma);
      for (std::size_t b = 0; b < 8; ++b) Require(bytes[b] == kUntouched);
      firstUntouched = offsetof(PragmaMessage, text) + length + 1;
    }
    for (std::size_t b = firstUntouched; b < sizeof(PragmaMessage); ++b) {
      Require(bytes[b] == kUntouched);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The host's text ends at its first NUL.
  std::unique_ptr<char[]> text(new char[size + 1]);
  if (size > 0) std::memcpy(text.get(), data, size);
  text[size] = '\0';
  const std::string_view pragma(text.get());

  for (const plchook::FoldTable* fold :
       {&plchook::ProcessFoldTable(), &plchook_test::DoubleByteFold()}) {
    CheckRecords(text.get(), pragma, *fold);
    ScanWithoutTerminator(pragma, *fold);
  }
  return 0;
}
