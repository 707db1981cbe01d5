#ifndef PLCHOOK_LINT_SERVER_SOURCE_BYTES_H
#define PLCHOOK_LINT_SERVER_SOURCE_BYTES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "codepage.h"

namespace plchook::lint_server {

// The code page's encoder, made once for every user of it.
const codepages::Encoder& SharedEncoder(const codepages::CodePage& codePage);

// An editor's text as the host's bytes: each character in the ANSI code page, as the text would
// be saved, with where each byte lies in the text.
class SourceBytes {
 public:
  SourceBytes(const codepages::CodePage& codePage, std::string_view utf8);

  const std::string& Bytes() const { return bytes_; }
  // The offset in the text of the character that begins at byte `offset`.
  std::size_t TextOffset(std::size_t offset) const;
  // The byte offset of the character that begins at text offset `offset`.
  std::size_t ByteOffset(std::size_t offset) const;
  // The first character that has no place in the code page (saved as '?'), as a text offset;
  // npos when there is none.
  std::size_t firstUnmappable = std::string::npos;
  char32_t unmappable = 0;

 private:
  struct Anchor {
    std::size_t byte, text;
  };
  std::string bytes_;
  std::vector<Anchor> anchors_;  // after each character that is not ASCII
};

}  // namespace plchook::lint_server

#endif
