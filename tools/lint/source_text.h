#ifndef PLCHOOK_LINT_SOURCE_TEXT_H
#define PLCHOOK_LINT_SOURCE_TEXT_H

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plchook::lint {

// How a source that says nothing of its encoding (no BOM, no XML declaration naming one) is read.
enum class EncodingChoice {
  Auto,  // UTF-8 when its bytes are UTF-8 and hold a character past ASCII, else the code page
  Ansi,  // the ANSI code page, as the host exports
  Utf8,
};

enum class SourceEncoding { Ansi, Utf8, Utf16Le, Utf16Be };

// The host's ANSI code page from Unicode: appends the bytes of one character, false when the code
// page has no character for it.
using FromUnicode = std::function<bool(char32_t, std::string&)>;

// The code page the host holds its text in.
struct HostCodePage {
  unsigned number = 1252;
  FromUnicode fromUnicode;
};

// A source's characters as positions are counted in: its bytes after the BOM, for a source in
// the code page or in UTF-8; its UTF-8, for one in UTF-16 (or an XML file in the code page).
struct LocatedText {
  SourceEncoding encoding = SourceEncoding::Ansi;
  bool ansi = true;       // `text` is in the code page, else UTF-8
  std::size_t bom = 0;    // bytes of the BOM before it
  std::string_view text;  // the source's own bytes, or `owned`
  std::string owned;

  LocatedText() = default;
  LocatedText(const LocatedText&) = delete;
  LocatedText& operator=(const LocatedText&) = delete;
  // `text` follows `owned` when it is that.
  LocatedText(LocatedText&& other) noexcept { *this = std::move(other); }
  LocatedText& operator=(LocatedText&& other) noexcept;
};

// A BOM's encoding and length; {Ansi, 0} when there is none.
std::pair<SourceEncoding, std::size_t> ReadBom(std::string_view bytes);
// Whether the bytes are UTF-8, and whether they hold a character past ASCII.
struct Utf8Check {
  bool valid;
  bool beyondAscii;
};
Utf8Check CheckUtf8(std::string_view bytes);
// The encoding of `bytes` that say nothing of theirs (no BOM, no declaration), by `choice`.
SourceEncoding ChosenEncoding(std::string_view bytes, EncodingChoice choice);
// The source as positions are counted in: by its BOM, else by `choice`.
LocatedText Locate(std::string_view bytes, EncodingChoice choice);
// The same with the encoding known (an XML file's declaration): UTF-16 is made UTF-8.
LocatedText Locate(std::string_view bytes, SourceEncoding encoding, std::size_t bom);

// Offsets of a text made from another, to that other's: from each anchor on, one byte for one
// byte, up to the next anchor.
class PositionMap {
 public:
  // From `text` on, the offsets go on from `located`; anchors come in order of `text`.
  void Anchor(std::size_t text, std::size_t located);
  std::size_t Locate(std::size_t text) const;
  bool Identity() const;

 private:
  std::vector<std::pair<std::size_t, std::size_t>> anchors_;
};

// A character the host's code page cannot hold, so the host would not keep it, or a byte that is
// no character of the source's encoding (U+FFFD).
struct UnheldCharacter {
  std::size_t at;  // in the located text
  char32_t character;
  bool malformed;  // a byte that is no UTF-8: the one at `at`
};

// A stretch of IEC text as the host holds it after the import: bytes in its ANSI code page, each
// placed in the located text.
struct HostPiece {
  std::string owned;
  std::string_view borrowed;  // the located text itself, when it needs no conversion
  bool isBorrowed = false;
  PositionMap map;
  // Whether comments nest, as an export's header says; none: as the command line says.
  std::optional<bool> nestedComments;

  std::string_view Text() const { return isBorrowed ? borrowed : std::string_view(owned); }
};

// Appends `piece` of the located text (UTF-8 or code page, as `located` is), which begins at
// `at`, to `out` as the host holds it. A character past the code page is written as '?', as the
// host's own conversion writes it, and noted in `unheld`.
void AppendHostText(const LocatedText& located, std::size_t at, std::string_view piece,
                    const FromUnicode& fromUnicode, HostPiece& out,
                    std::vector<UnheldCharacter>& unheld);

// A place in the located text as reports give it.
struct TextPlace {
  std::size_t line;           // from 1
  std::size_t column;         // bytes of the located text from 1
  std::size_t unicodeColumn;  // UTF-16 code units from 1
};

// Line and columns of offsets in the located text; asked in source order, each line costs once.
class TextPlaces {
 public:
  // `toUtf8` converts code-page bytes, for a located text in the code page.
  TextPlaces(const LocatedText& located, std::function<std::string(std::string_view)> toUtf8);
  TextPlace At(std::size_t offset);

 private:
  const LocatedText& located_;
  std::function<std::string(std::string_view)> toUtf8_;
  std::vector<std::size_t> lineStarts_;
  std::size_t countedTo_ = 0, units_ = 0, countedLine_ = 0;
};

// Where each line of `text` begins (LF, CR LF or a lone CR ends one), the first at 0.
std::vector<std::size_t> LineStarts(std::string_view text);

}  // namespace plchook::lint

#endif
