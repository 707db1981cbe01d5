#ifndef PLCHOOK_COMMON_CASE_FOLD_H
#define PLCHOOK_COMMON_CASE_FOLD_H

#include <cstddef>

namespace plchook {

// Raises the letters of text[0..length) to upper case in place, keeping the byte length. In the DLL
// this follows the ANSI code page, so double-byte characters stay whole; the portable build folds
// ASCII letters only.
void FoldToUpper(char* text, std::size_t length) noexcept;

}  // namespace plchook

#endif
