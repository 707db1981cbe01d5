// Writes the tables the native lint folds and decodes with under one ANSI code page: the folding
// is the DLL's own (ProcessFoldTable, made from CharUpperBuffA), the characters come from
// MultiByteToWideChar, as the host's text is read. Run it in a process whose ANSI code page is the
// one asked for (under Wine: LC_ALL=C.UTF-8 gives 1252, LC_ALL=ja_JP.UTF-8 932):
//   make_codepage_tables CODEPAGE > codepage_CODEPAGE.inc
// Another ANSI code page is refused, so a table can never be made from the wrong one.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "case_fold.h"

namespace {

// The character `bytes` stands for, or 0 when the code page has none.
unsigned Character(const char* bytes, int length) {
  wchar_t wide[2] = {};
  const int n = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, length, wide, 2);
  return n == 1 ? static_cast<unsigned>(wide[0]) : 0;
}

template <class Value>
void PrintRow(const Value* values, const char* indent) {
  for (int i = 0; i < 256; ++i) {
    std::printf("%s0x%X,", i % 12 == 0 ? indent : " ", static_cast<unsigned>(values[i]));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_codepage_tables CODEPAGE\n");
    return 2;
  }
  const unsigned codePage = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
  if (codePage != ::GetACP()) {
    std::fprintf(stderr, "make_codepage_tables: the ANSI code page is %u, not %u\n", ::GetACP(),
                 codePage);
    return 2;
  }
  _setmode(_fileno(stdout), _O_BINARY);  // checked in with LF line ends
  const plchook::FoldTable& fold = plchook::ProcessFoldTable();
  int rows = 0;
  int leadOfRow[256] = {};
  for (int b = 0; b < 256; ++b) {
    if (fold.row[b] != 0) leadOfRow[rows++] = b;
  }

  std::printf(
      "// Made by make_codepage_tables.cpp under ANSI code page %u from the DLL's folding and\n"
      "// MultiByteToWideChar. Do not edit.\n"
      "constexpr unsigned kCodePage = %u;\n"
      "constexpr int kRows = %d;\n",
      codePage, codePage, rows);

  std::printf("constexpr uint16_t kFoldedPairs[%d][256] = {", rows == 0 ? 1 : rows);
  for (int r = 0; r < rows; ++r) {
    std::printf("\n    {");
    PrintRow(fold.pairs[r], "\n        ");
    std::printf("\n    },");
  }
  std::printf("%s\n};\n", rows == 0 ? "{}" : "");
  std::printf("constexpr FoldTable kFold = {\n    {");
  PrintRow(fold.single, "\n        ");
  std::printf("\n    },\n    {");
  PrintRow(fold.row, "\n        ");
  std::printf("\n    },\n    %s,\n    %s,\n};\n", rows == 0 ? "nullptr" : "kFoldedPairs",
              fold.plainAscii ? "true" : "false");

  char16_t single[256] = {};
  for (int b = 1; b < 256; ++b) {
    const char c = static_cast<char>(b);
    if (fold.row[b] == 0) single[b] = static_cast<char16_t>(Character(&c, 1));
  }
  std::printf("constexpr char16_t kSingleCharacters[256] = {");
  PrintRow(single, "\n    ");
  std::printf("\n};\n");
  std::printf("constexpr char16_t kPairCharacters[%d][256] = {", rows == 0 ? 1 : rows);
  for (int r = 0; r < rows; ++r) {
    char16_t pairs[256] = {};
    for (int t = 1; t < 256; ++t) {
      const char pair[2] = {static_cast<char>(leadOfRow[r]), static_cast<char>(t)};
      pairs[t] = static_cast<char16_t>(Character(pair, 2));
    }
    std::printf("\n    {");
    PrintRow(pairs, "\n        ");
    std::printf("\n    },");
  }
  std::printf("%s\n};\n", rows == 0 ? "{}" : "");
  return 0;
}
