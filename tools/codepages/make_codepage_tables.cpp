// Writes the code-page tables the native lint folds and decodes with, taken from the platform's own
// functions under the process's ANSI code page: CharUpperBuffA, as the DLL folds, and
// MultiByteToWideChar, as the host's text is read. Run it once per code page, in a process whose
// ANSI code page is that one (under Wine: LC_ALL=C.UTF-8 gives 1252, LC_ALL=ja_JP.UTF-8 932):
//   make_codepage_tables CODEPAGE > codepage_CODEPAGE.inc
// A process with another ANSI code page is refused, so a table can never be made from the wrong
// one.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The character `bytes` stands for, or 0 when the code page has none.
unsigned Decode(const char* bytes, int length) {
  wchar_t wide[2] = {};
  const int n = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, length, wide, 2);
  return n == 1 ? static_cast<unsigned>(wide[0]) : 0;
}

// A C++ array of `values`; an empty one holds a single 0, as C++ has no empty arrays.
void PrintArray(const char* type, const char* name, const std::vector<unsigned>& values) {
  std::printf("constexpr %s %s[%u] = {", type, name,
              values.empty() ? 1u : static_cast<unsigned>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::printf("%s0x%X,", i % 12 == 0 ? "\n    " : " ", values[i]);
  }
  std::printf("%s\n};\n", values.empty() ? "0" : "");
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
  _setmode(_fileno(stdout), _O_BINARY);  // the tables are checked in with LF line ends
  CPINFO info = {};
  if (!::GetCPInfo(CP_ACP, &info)) return 2;
  const bool doubleByte = info.MaxCharSize == 2;

  std::vector<unsigned> lead(256), upper(256), single(256);
  for (unsigned b = 0; b < 256; ++b) {
    lead[b] = doubleByte && ::IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(b)) ? 1 : 0;
    char c = static_cast<char>(b);
    if (lead[b] == 0) {
      ::CharUpperBuffA(&c, 1);
      single[b] = b == 0 ? 0 : Decode(reinterpret_cast<const char*>(&b), 1);
    }
    upper[b] = static_cast<unsigned char>(c);
  }

  std::printf(
      "// Made by make_codepage_tables.cpp from the platform's CharUpperBuffA and\n"
      "// MultiByteToWideChar under ANSI code page %u. Do not edit.\n",
      codePage);
  std::printf("constexpr unsigned kCodePage = %u;\n", codePage);
  std::printf("constexpr bool kDoubleByte = %s;\n", doubleByte ? "true" : "false");
  PrintArray("unsigned char", "kLead", lead);
  PrintArray("unsigned char", "kUpper", upper);
  PrintArray("char16_t", "kSingle", single);

  // For each lead byte, the character of every trail byte (0: not a character), and the pairs
  // CharUpperBuffA changes when it is given the character alone.
  std::vector<unsigned> foldFrom, foldTo;
  std::vector<unsigned> leads;
  for (unsigned b = 0; b < 256; ++b) {
    if (lead[b] != 0) leads.push_back(b);
  }
  std::printf("constexpr int kLeadCount = %u;\n", static_cast<unsigned>(leads.size()));
  std::vector<unsigned> leadRow(256, 0xFF);
  for (unsigned row = 0; row < leads.size(); ++row) leadRow[leads[row]] = row;
  PrintArray("unsigned char", "kLeadRow", leadRow);
  std::printf("constexpr char16_t kDouble[%u][256] = {\n",
              leads.empty() ? 1u : static_cast<unsigned>(leads.size()));
  if (leads.empty()) std::printf("    {},\n");
  for (const unsigned l : leads) {
    std::printf("    {");
    for (unsigned t = 0; t < 256; ++t) {
      const char pair[2] = {static_cast<char>(l), static_cast<char>(t)};
      const unsigned character = t == 0 ? 0 : Decode(pair, 2);
      std::printf("%s0x%X,", t % 12 == 0 ? "\n        " : " ", character);
      if (character != 0) {
        char folded[2] = {pair[0], pair[1]};
        ::CharUpperBuffA(folded, 2);
        const unsigned from = (l << 8) | t;
        const unsigned to =
            (static_cast<unsigned char>(folded[0]) << 8) | static_cast<unsigned char>(folded[1]);
        if (to != from) {
          foldFrom.push_back(from);
          foldTo.push_back(to);
        }
      }
    }
    std::printf("\n    },\n");
  }
  std::printf("};\n");
  std::printf("constexpr int kFoldCount = %u;\n", static_cast<unsigned>(foldFrom.size()));
  PrintArray("unsigned short", "kFoldFrom", foldFrom);
  PrintArray("unsigned short", "kFoldTo", foldTo);
  return 0;
}
