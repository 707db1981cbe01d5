// Arbitrary bytes as a pragma text: the check must keep the record contract whatever it is given,
// under the build's folding, a double-byte one and one that is not plain ASCII; the one-pass key
// search must find what a search in a folded copy of the whole text finds, and its vector code
// what its plain loops find; the value reader must read what strtoll reads.
#include <algorithm>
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
#include "pragma/value_reference.h"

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

// The key search's vector code against its plain loops, from every position of the text.
void RequireFilterAgrees(std::string_view raw) {
  namespace key_filter = plchook::pragma::key_filter;
  static const key_filter::Pattern kPatterns[] = {key_filter::Pattern("MIN="),
                                                  key_filter::Pattern("SelectText=\"")};
  for (std::size_t start = 0; start < raw.size(); ++start) {
    for (const key_filter::Anchors want :
         {key_filter::Anchors{true, true, 'l'}, key_filter::Anchors{false, true, 'l'}}) {
      const key_filter::Block block = key_filter::FindAnchors(raw, start, want);
      Require(block.start >= start);
      for (std::size_t p = start; p < block.start; p += 16) {
        Require(key_filter::FindAnchorsPlain(raw, p, std::min<std::size_t>(16, block.start - p),
                                             want) == 0);
      }
      Require(block.found == key_filter::FindAnchorsPlain(raw, block.start, block.width, want));
    }
    for (const key_filter::Pattern& pattern : kPatterns) {
      if (start + pattern.text.size() > raw.size()) continue;
      Require(key_filter::SameBytes(raw, start, pattern) ==
              key_filter::SameBytesPlain(raw, start, pattern));
    }
  }
}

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
  const plchook::pragma::KeySet& keys = plchook::pragma::CheckedKeys();
  const plchook::pragma::KeyPositions found = keys.Find(text);
  const plchook::pragma::KeyPositions each = keys.FindEach(text);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    Require(found.at[k] == plchook_test::FoldedCopySearch(pragma, keys[k], fold));
    Require(each.at[k] == found.at[k]);
  }
  RequireFilterAgrees(text.text());
  // The value reader from every position, against a plain reading with strtoll.
  std::string folded(pragma);
  plchook::FoldToUpper(folded.data(), folded.size(), fold);
  for (int32_t at = -1; at <= static_cast<int32_t>(pragma.size()); ++at) {
    const plchook::pragma::NumberValue read = plchook::pragma::ParseNumberValueAt(text, at);
    const plchook::pragma::NumberValue plain = plchook_test::ReferenceValue(pragma, folded, at);
    Require(read.kind == plain.kind && read.value == plain.value);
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
       {&plchook::ProcessFoldTable(), &plchook_test::DoubleByteFold(),
        &plchook_test::DoubleByteFoldIntoAscii()}) {
    CheckRecords(text.get(), pragma, *fold);
    ScanWithoutTerminator(pragma, *fold);
  }
  return 0;
}
