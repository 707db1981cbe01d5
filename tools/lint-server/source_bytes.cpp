#include "source_bytes.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "utf8.h"

namespace plchook::lint_server {
namespace {

// The bytes of each character of a code page, one byte where a character has both forms.
using Encoder = std::unordered_map<char32_t, std::string>;

Encoder MakeEncoder(const codepages::CodePage& codePage) {
  Encoder encoder;
  for (unsigned lead = 0; lead < 256; ++lead) {
    const std::uint8_t row = codePage.fold.row[lead];
    if (row == 0) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      const char16_t c = codePage.pairCharacters[row - 1][trail];
      if (c != 0) encoder[c] = {static_cast<char>(lead), static_cast<char>(trail)};
    }
  }
  for (unsigned byte = 0x80; byte < 256; ++byte) {
    const char16_t c = codePage.singleCharacters[byte];
    if (c != 0 && codePage.fold.row[byte] == 0)
      encoder[c] = std::string(1, static_cast<char>(byte));
  }
  return encoder;
}

const Encoder& EncoderOf(const codepages::CodePage& codePage) {
  static std::mutex mutex;
  static std::unordered_map<unsigned, std::unique_ptr<Encoder>> encoders;
  const std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<Encoder>& encoder = encoders[codePage.number];
  if (!encoder) encoder = std::make_unique<Encoder>(MakeEncoder(codePage));
  return *encoder;
}

}  // namespace

SourceBytes::SourceBytes(const codepages::CodePage& codePage, std::string_view utf8) {
  const Encoder& encoder = EncoderOf(codePage);
  bytes_.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // ASCII runs are the same bytes.
    std::size_t run = i;
    while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80) ++run;
    bytes_.append(utf8.substr(i, run - i));
    i = run;
    if (i == utf8.size()) break;
    const std::size_t at = i;
    const char32_t c = lint::DecodeUtf8(utf8, i);
    const auto found = encoder.find(c);
    if (found != encoder.end()) {
      bytes_ += found->second;
    } else {
      if (firstUnmappable == std::string::npos) {
        firstUnmappable = at;
        unmappable = c;
      }
      bytes_ += '?';
    }
    anchors_.push_back({bytes_.size(), i});
  }
}

std::size_t SourceBytes::TextOffset(std::size_t offset) const {
  const auto after = std::upper_bound(anchors_.begin(), anchors_.end(), offset,
                                      [](std::size_t o, const Anchor& a) { return o < a.byte; });
  if (after == anchors_.begin()) return offset;
  const Anchor& anchor = after[-1];
  return anchor.text + (offset - anchor.byte);
}

std::size_t SourceBytes::ByteOffset(std::size_t offset) const {
  const auto after = std::upper_bound(anchors_.begin(), anchors_.end(), offset,
                                      [](std::size_t o, const Anchor& a) { return o < a.text; });
  if (after == anchors_.begin()) return offset;
  const Anchor& anchor = after[-1];
  return anchor.byte + (offset - anchor.text);
}

}  // namespace plchook::lint_server
