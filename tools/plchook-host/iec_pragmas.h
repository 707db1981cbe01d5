#ifndef PLCHOOK_HOST_IEC_PRAGMAS_H
#define PLCHOOK_HOST_IEC_PRAGMAS_H

#include <cstddef>
#include <string_view>
#include <vector>

namespace plchook_host {

// A pragma `{ ... }` found in IEC 61131-3 source text.
struct IecPragma {
  std::size_t line;       // of the opening brace, from 1
  std::size_t column;     // of the opening brace, in bytes from 1
  std::string_view text;  // between the braces (to the end of the source when not closed)
  bool closed;
};

// The pragmas of `source` in order. Braces inside comments (* ... *), line comments // ... and
// string literals '...' or "..." (with $ escapes) are not pragmas; a pragma ends at its first }.
std::vector<IecPragma> FindIecPragmas(std::string_view source);

}  // namespace plchook_host

#endif
