// Arbitrary bytes as a baseline file: read, it is a baseline or one reason on one line, no longer
// than a line of a message should be; a baseline written is read back as it was written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "baseline.h"

namespace {

namespace lint = plchook::lint;

bool OneShortLine(const std::string& text) {
  return text.size() <= 2000 && std::none_of(text.begin(), text.end(), [](char c) {
           return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
         });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<lint::BaselineEntry> entries;
  long version = 0;
  const std::string wrong = lint::ReadBaseline(text, entries, version);
  if (!wrong.empty()) {
    if (!OneShortLine(wrong)) std::abort();
    return 0;
  }
  if (version != 2) return 0;  // version 1 is read as it was, and written anew in another form
  // What is written is read back as it was written. Strings that are no UTF-8 are written as
  // U+FFFD, which may sort them elsewhere: from the second writing on, the form is a fixed point.
  const auto rewritten = [](const std::string& written) {
    std::vector<lint::BaselineEntry> again;
    long againVersion = 0;
    if (!lint::ReadBaseline(written, again, againVersion).empty() || againVersion != 2) {
      std::abort();
    }
    return lint::WriteBaseline(again);
  };
  const std::string second = rewritten(lint::WriteBaseline(entries));
  if (rewritten(second) != second) std::abort();
  return 0;
}
