#include "source_bytes.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "utf8.h"

namespace plchook::lint_server {
namespace {

// One encoder a code page, made when first asked for: a table of every character.
const codepages::Encoder& EncoderOf(const codepages::CodePage& codePage) {
  static std::mutex mutex;
  static std::unordered_map<unsigned, std::unique_ptr<codepages::Encoder>> encoders;
  const std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<codepages::Encoder>& encoder = encoders[codePage.number];
  if (!encoder) encoder = std::make_unique<codepages::Encoder>(codePage);
  return *encoder;
}

}  // namespace

const codepages::Encoder& SharedEncoder(const codepages::CodePage& codePage) {
  return EncoderOf(codePage);
}

SourceBytes::SourceBytes(const codepages::CodePage& codePage, std::string_view utf8) {
  const codepages::Encoder& encoder = EncoderOf(codePage);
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
    if (!encoder.Append(c, bytes_)) {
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
