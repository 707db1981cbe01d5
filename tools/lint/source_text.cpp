#include "source_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "utf8.h"

namespace plchook::lint {
namespace {

bool AllAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// UTF-16 as UTF-8; a lone surrogate and an odd last byte are U+FFFD, which no code page holds.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 2 + bytes.size() / 8);
  const auto unit = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(bigEndian ? a << 8 | b : b << 8 | a);
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? kReplacement : c);
  }
  if (i < bytes.size()) AppendUtf8(out, kReplacement);
  return out;
}

}  // namespace

LocatedText& LocatedText::operator=(LocatedText&& other) noexcept {
  if (this == &other) return *this;
  const bool own = other.text.data() == other.owned.data() && !other.owned.empty();
  encoding = other.encoding;
  ansi = other.ansi;
  bom = other.bom;
  owned = std::move(other.owned);
  text = own ? std::string_view(owned) : other.text;
  return *this;
}

std::pair<SourceEncoding, std::size_t> ReadBom(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return {SourceEncoding::Utf8, 3};
  if (bytes.substr(0, 2) == "\xFF\xFE") return {SourceEncoding::Utf16Le, 2};
  if (bytes.substr(0, 2) == "\xFE\xFF") return {SourceEncoding::Utf16Be, 2};
  return {SourceEncoding::Ansi, 0};
}

Utf8Check CheckUtf8(std::string_view bytes) {
  bool beyond = false;
  std::size_t i = 0;
  while (i < bytes.size()) {
    // ASCII 32 and eight bytes at a time: most sources are nearly all of it.
    if (i + 32 <= bytes.size()) {
      std::uint64_t words[4];
      std::memcpy(words, bytes.data() + i, 32);
      if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) == 0) {
        i += 32;
        continue;
      }
    }
    if (i + 8 <= bytes.size()) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t from = i;
    if (DecodeUtf8(bytes, i) == kReplacement) {
      // U+FFFD written out is a character; a malformed byte is not.
      if (bytes.substr(from, 3) != "\xEF\xBF\xBD") return {false, true};
    }
    beyond = true;
  }
  return {true, beyond};
}

LocatedText Locate(std::string_view bytes, SourceEncoding encoding, std::size_t bom) {
  LocatedText located;
  located.encoding = encoding;
  located.bom = bom;
  const std::string_view rest = bytes.substr(std::min(bom, bytes.size()));
  located.ansi = encoding == SourceEncoding::Ansi;
  if (encoding == SourceEncoding::Utf16Le || encoding == SourceEncoding::Utf16Be) {
    located.owned = Utf16ToUtf8(rest, encoding == SourceEncoding::Utf16Be);
    located.text = located.owned;
  } else {
    located.text = rest;
  }
  return located;
}

SourceEncoding ChosenEncoding(std::string_view bytes, EncodingChoice choice) {
  switch (choice) {
    case EncodingChoice::Utf8:
      return SourceEncoding::Utf8;
    case EncodingChoice::Auto: {
      const Utf8Check check = CheckUtf8(bytes);
      return check.valid && check.beyondAscii ? SourceEncoding::Utf8 : SourceEncoding::Ansi;
    }
    case EncodingChoice::Ansi:
      break;
  }
  return SourceEncoding::Ansi;
}

LocatedText Locate(std::string_view bytes, EncodingChoice choice) {
  const auto [bomEncoding, bom] = ReadBom(bytes);
  if (bom != 0) return Locate(bytes, bomEncoding, bom);
  return Locate(bytes, ChosenEncoding(bytes, choice), 0);
}

void PositionMap::Anchor(std::size_t text, std::size_t located) {
  // Offsets are their own until an anchor says otherwise: most texts are their source's.
  if (anchors_.empty() && text == located) return;
  if (!anchors_.empty()) {
    const auto& [lastText, lastLocated] = anchors_.back();
    // One that goes on as the last does says nothing new.
    if (text - lastText == located - lastLocated && located >= lastLocated) return;
    if (lastText == text) {
      anchors_.back().second = located;
      return;
    }
  }
  anchors_.emplace_back(text, located);
}

std::size_t PositionMap::Locate(std::size_t text) const {
  auto after = std::upper_bound(
      anchors_.begin(), anchors_.end(), text,
      [](std::size_t t, const std::pair<std::size_t, std::size_t>& a) { return t < a.first; });
  if (after == anchors_.begin()) return text;
  --after;
  return after->second + (text - after->first);
}

bool PositionMap::Identity() const {
  return anchors_.empty() || (anchors_.size() == 1 && anchors_[0].first == anchors_[0].second);
}

void AppendHostText(const LocatedText& located, std::size_t at, std::string_view piece,
                    const FromUnicode& fromUnicode, HostPiece& out,
                    std::vector<UnheldCharacter>& unheld) {
  std::string& text = out.owned;
  out.map.Anchor(text.size(), at);
  if (located.ansi || AllAscii(piece)) {
    text.append(piece);
    return;
  }
  text.reserve(text.size() + piece.size());
  std::size_t i = 0;
  while (i < piece.size()) {
    std::size_t run = i;
    while (run < piece.size() && static_cast<unsigned char>(piece[run]) < 0x80) ++run;
    text.append(piece, i, run - i);
    i = run;
    if (i == piece.size()) break;
    const std::size_t from = i;
    const char32_t c = DecodeUtf8(piece, i);
    // A malformed byte is no character at all; U+FFFD written out is one, held or not.
    const bool malformed = c == kReplacement && piece.substr(from, 3) != "\xEF\xBF\xBD";
    if (malformed || !fromUnicode || !fromUnicode(c, text)) {
      text += '?';
      unheld.push_back({at + from, c, malformed});
    }
    out.map.Anchor(text.size(), at + i);
  }
}

std::vector<std::size_t> LineStarts(std::string_view text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      starts.push_back(i + 1);
    }
  }
  return starts;
}

TextPlaces::TextPlaces(const LocatedText& located,
                       std::function<std::string(std::string_view)> toUtf8)
    : located_(located), toUtf8_(std::move(toUtf8)) {}

TextPlace TextPlaces::At(std::size_t offset) {
  // Made when first asked: most sources are placed as the scanner placed them.
  if (lineStarts_.empty()) lineStarts_ = LineStarts(located_.text);
  const std::size_t line =
      static_cast<std::size_t>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) -
                               lineStarts_.begin()) -
      1;
  const std::size_t start = lineStarts_[line];
  if (line != countedLine_ || countedTo_ < start || countedTo_ > offset) {
    countedLine_ = line;
    countedTo_ = start;
    units_ = 0;
  }
  const std::string_view piece = located_.text.substr(countedTo_, offset - countedTo_);
  if (AllAscii(piece)) {
    units_ += piece.size();
  } else {
    units_ += Utf16Units(located_.ansi && toUtf8_ ? toUtf8_(piece) : std::string(piece));
  }
  countedTo_ = offset;
  return {line + 1, offset - start + 1, units_ + 1};
}

}  // namespace plchook::lint
