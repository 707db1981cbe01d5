// Key search and value reading, in the build's own case folding (ASCII natively, the ANSI code
// page in the Windows build), and in every build under a double-byte folding and one that is not
// plain ASCII.
#include "pragma/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "pragma/checker.h"
#include "pragma/double_byte_fold.h"
#include "pragma/front_guard.h"
#include "pragma/key_search_reference.h"
#include "pragma/value_reference.h"
#include "support/guard_page.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace {

using plchook::FoldTable;
using plchook::pragma::FindKeyPos;
using plchook::pragma::KeyPositions;
using plchook::pragma::KeySet;
using plchook::pragma::NumberValue;
using plchook::pragma::ParseBoolValue;
using plchook::pragma::ParseNumberValue;
using plchook::pragma::PragmaText;
using plchook::pragma::ValueKind;

// The foldings the searches and the reader run under: the build's, a double-byte one, and one that
// is not plain ASCII (the general path).
const FoldTable* const kFoldings[] = {&plchook::ProcessFoldTable(), &plchook_test::DoubleByteFold(),
                                      &plchook_test::DoubleByteFoldIntoAscii()};

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

struct KeyCase {
  const char* what;
  const char* text;
  const char* key;
  int32_t expected;
};

const KeyCase kKeyCases[] = {
    {"position just after the key, found inside a word", "xSubIndex=3", "subindex=", 10},
    {"subindex= is found inside basesubindex=", "basesubindex=1", "subindex=", 13},
    {"key at the start", "MIN=1", "min=", 4},
    {"key ending the text", "abc MIN=", "MIN=", 8},
    {"first occurrence only", "MIN=1 MIN=2", "MIN=", 4},
    {"absent key", "MAX=1", "MIN=", -1},
    {"key cut off by the end of the text", "xx MI", "MIN", -1},
    {"key longer than the text", "M", "MIN=", -1},
    {"empty text", "", "MIN=", -1},
    {"no word boundaries, no whitespace rules", "MIN =1", "MIN=", -1},
    {"mixed case on both sides", "Template=Array", "template=ARRAY", 14},
    {"byte above 127 is not a letter of the key", "MIN\xC9=", "MINE=", -1},
    {"key too long to fold inline", "x description_of_the_parameter_entry=1",
     "DESCRIPTION_OF_THE_PARAMETER_ENTRY=", 37},
    {"empty key, found at the start", "MIN=1", "", 0},
    {"only letters are raised: { is no [", "x{=1", "x[=", -1},
};

TEST(FindKeyPos, Table) {
  for (const KeyCase& c : kKeyCases) {
    const PragmaText text(c.text);
    EXPECT_EQ(FindKeyPos(text, c.key), c.expected) << c.what;
  }
}

// Every length and position, so that both the sixteen-at-a-time filter and the positions it
// leaves over are covered, with a decoy that matches the key's first and last byte only.
TEST(FindKeyPos, AgreesWithAPlainSearchEverywhere) {
  for (std::string_view key : {"=", "MIN=", "template=ARRAY"}) {
    std::string decoy(key);
    if (decoy.size() > 2) decoy[1] = '#';
    for (std::size_t length = key.size(); length <= 80; ++length) {
      for (std::size_t at = 0; at + key.size() <= length; ++at) {
        std::string source(length, 'x');
        source.replace(at, key.size(), key);
        if (decoy.size() > 2 && at >= decoy.size()) source.replace(0, decoy.size(), decoy);
        const PragmaText text(source);
        EXPECT_EQ(FindKeyPos(text, key), static_cast<int32_t>(at + key.size()))
            << key << " at " << at << " in " << length;
        if (key == "MIN=") {
          EXPECT_EQ(FindKeyPos(text, "min="), static_cast<int32_t>(at + 4));
        }
      }
      EXPECT_EQ(FindKeyPos(PragmaText(std::string_view(std::string(length, 'x'))), key), -1)
          << key << length;
    }
  }
}

struct BoolCase {
  const char* what;
  const char* text;
  int32_t position;
  bool matches;
  int32_t positionAfter;
  int64_t valueAfter;  // 42 when unchanged
};

const BoolCase kBoolCases[] = {
    {"TRUE ends on its last letter", "x=TRUE", 2, true, 5, 1},
    {"FALSE ends on its last letter", "x=FALSE", 2, true, 6, 0},
    {"any case", "x=fAlSe", 2, true, 6, 0},
    {"only the beginning counts: TRUEX", "x=TRUEX", 2, true, 5, 1},
    {"TRU at the end of the text", "x=TRU", 2, false, 2, 42},
    {"FALS at the end of the text", "x=FALS", 2, false, 2, 42},
    {"position at the end of the text", "x=", 2, false, 2, 42},
    {"position past the end", "x=", 5, false, 5, 42},
    {"no position: an absent key", "TRUE", -1, false, -1, 42},
    {"leading space", "x= TRUE", 2, false, 2, 42},
};

TEST(ParseBoolValue, Table) {
  for (const BoolCase& c : kBoolCases) {
    const PragmaText text(c.text);
    int32_t position = c.position;
    int64_t value = 42;
    EXPECT_EQ(ParseBoolValue(text, position, value), c.matches) << c.what;
    EXPECT_EQ(position, c.positionAfter) << c.what;
    EXPECT_EQ(value, c.valueAfter) << c.what;
  }
}

struct NumberCase {
  const char* what;
  const char* text;
  const char* key;
  ValueKind kind;
  int64_t value;  // read, or the keyword of an unclosed boolean; else 0
};

const NumberCase kNumberCases[] = {
    {"plain digits", "MIN=5", "MIN=", ValueKind::kRead, 5},
    {"minus sign", "MIN=-5", "MIN=", ValueKind::kRead, -5},
    {"plus sign", "MIN=+5", "MIN=", ValueKind::kRead, 5},
    {"quoted minus", "MIN=\"-5\"", "MIN=", ValueKind::kRead, -5},
    {"quoted plus", "MIN=\"+5\"", "MIN=", ValueKind::kRead, 5},
    {"unquoted value ends at a non-digit", "MIN=5x", "MIN=", ValueKind::kRead, 5},
    {"unquoted value ends at the end of the text", "MIN=123", "MIN=", ValueKind::kRead, 123},
    {"quoted value with a letter", "MIN=\"5x\"", "MIN=", ValueKind::kMalformed, 0},
    {"quoted value without its closing quote", "MIN=\"5", "MIN=", ValueKind::kMalformed, 0},
    {"empty quotes", "MIN=\"\"", "MIN=", ValueKind::kEmptyQuotes, 0},
    {"lone opening quote at the end", "MIN=\"", "MIN=", ValueKind::kMalformed, 0},
    {"space before the digits", "MIN= 5", "MIN=", ValueKind::kMalformed, 0},
    {"space inside the quotes", "MIN=\" 5\"", "MIN=", ValueKind::kMalformed, 0},
    {"key at the very end", "MIN=", "MIN=", ValueKind::kMalformed, 0},
    {"lone minus", "MIN=-", "MIN=", ValueKind::kMalformed, 0},
    {"sign followed by a letter", "MIN=-x", "MIN=", ValueKind::kMalformed, 0},
    {"quoted lone sign", "MIN=\"-\"", "MIN=", ValueKind::kMalformed, 0},
    {"two signs", "MIN=+-5", "MIN=", ValueKind::kMalformed, 0},
    {"byte above 127 is no digit", "MIN=\xB2", "MIN=", ValueKind::kMalformed, 0},
    {"true", "value=true", "value=", ValueKind::kRead, 1},
    {"TRUEX reads as TRUE", "value=TRUEX", "value=", ValueKind::kRead, 1},
    {"FALSE followed by more", "value=FALSE;", "value=", ValueKind::kRead, 0},
    {"quoted FALSE", "value=\"FALSE\"", "value=", ValueKind::kRead, 0},
    {"quoted true", "value=\"true\"", "value=", ValueKind::kRead, 1},
    {"quoted TRUE, space before the quote", "value=\"TRUE \"",
     "value=", ValueKind::kUnclosedBoolean, 1},
    {"quoted FALSE, space before the quote", "value=\"FALSE \"",
     "value=", ValueKind::kUnclosedBoolean, 0},
    {"quoted TRUE at the end of the text", "value=\"TRUE", "value=", ValueKind::kUnclosedBoolean,
     1},
    {"neither number nor boolean", "value=abc", "value=", ValueKind::kMalformed, 0},
    {"key found whatever its case", "min=7", "MIN=", ValueKind::kRead, 7},
    {"first occurrence is read", "MIN=x MIN=3", "MIN=", ValueKind::kMalformed, 0},
    {"absent key", "MAX=3", "MIN=", ValueKind::kAbsent, 0},
    {"absent key in an empty text", "", "MIN=", ValueKind::kAbsent, 0},
    {"largest value", "MIN=9223372036854775807", "MIN=", ValueKind::kRead, kMax},
    {"one past the largest saturates", "MIN=9223372036854775808", "MIN=", ValueKind::kRead, kMax},
    {"twenty nines saturate", "MIN=99999999999999999999", "MIN=", ValueKind::kRead, kMax},
    {"smallest value", "MIN=-9223372036854775808", "MIN=", ValueKind::kRead, kMin},
    {"one below the smallest saturates", "MIN=-9223372036854775809", "MIN=", ValueKind::kRead,
     kMin},
    {"quoted twenty nines with a minus", "MIN=\"-99999999999999999999\"", "MIN=", ValueKind::kRead,
     kMin},
    {"leading zeros", "MIN=007", "MIN=", ValueKind::kRead, 7},
    {"ten digits of a small negative number", "MIN=-0000000001", "MIN=", ValueKind::kRead, -1},
    // Around the lengths and limits where the reader changes its way of reading.
    {"nine digits, the most read inline", "MIN=999999999", "MIN=", ValueKind::kRead, 999999999},
    {"nine digits before a letter", "MIN=123456789x", "MIN=", ValueKind::kRead, 123456789},
    {"ten digits", "MIN=1000000000", "MIN=", ValueKind::kRead, 1000000000},
    {"ten digits before a letter", "MIN=9999999999x", "MIN=", ValueKind::kRead, 9999999999},
    {"2^31 - 1", "MIN=2147483647", "MIN=", ValueKind::kRead, 2147483647},
    {"2^31", "MIN=2147483648", "MIN=", ValueKind::kRead, 2147483648},
    {"-2^31", "MIN=-2147483648", "MIN=", ValueKind::kRead, -2147483648},
    {"-2^31 - 1", "MIN=-2147483649", "MIN=", ValueKind::kRead, -2147483649},
    {"2^32 - 1", "MIN=4294967295", "MIN=", ValueKind::kRead, 4294967295},
    {"2^32", "MIN=4294967296", "MIN=", ValueKind::kRead, 4294967296},
    {"2^32 + 1, quoted", "MIN=\"4294967297\"", "MIN=", ValueKind::kRead, 4294967297},
    {"-2^32", "MIN=-4294967296", "MIN=", ValueKind::kRead, -4294967296},
    {"nineteen digits", "MIN=1000000000000000000", "MIN=", ValueKind::kRead, 1000000000000000000},
    {"nineteen digits below the largest", "MIN=9223372036854775799", "MIN=", ValueKind::kRead,
     9223372036854775799},
    {"the largest but its last digit", "MIN=9223372036854775800", "MIN=", ValueKind::kRead,
     9223372036854775800},
    {"one above the smallest", "MIN=-9223372036854775807", "MIN=", ValueKind::kRead, kMin + 1},
    {"twenty digits, leading zero, no saturation", "MIN=09223372036854775807",
     "MIN=", ValueKind::kRead, kMax},
    {"twenty digits saturate", "MIN=10000000000000000000", "MIN=", ValueKind::kRead, kMax},
    {"twenty digits saturate below", "MIN=-10000000000000000000", "MIN=", ValueKind::kRead, kMin},
    {"quoted ten digits without the closing quote", "MIN=\"1234567890",
     "MIN=", ValueKind::kMalformed, 0},
    {"quoted ten digits, a letter before the quote", "MIN=\"1234567890x\"",
     "MIN=", ValueKind::kMalformed, 0},
};

TEST(ParseNumberValue, Table) {
  for (const NumberCase& c : kNumberCases) {
    const NumberValue read = ParseNumberValue(PragmaText(c.text), c.key);
    EXPECT_EQ(read.kind, c.kind) << c.what;
    EXPECT_EQ(read.value, c.value) << c.what;
  }
}

// Random values of every length around the limits, with signs, quotes, booleans and what may follow
// them (the bytes next to the digits among them), read from every position: the reader agrees with
// a plain reading and strtoll.
TEST(ParseNumberValue, AgreesWithAStandardConversion) {
  const char* const pieces[] = {"-",    "+",          "\"",    "0",     "7",           "9",
                                "x",    " ",          "TRUE",  "fals",  "FALSE",       "tRuE",
                                "\xFD", "2147483648", "42949", "67296", "92233720368", "54775808",
                                ":",    "/",          "\xD5"};
  std::mt19937 random(61131);
  for (int round = 0; round < 3000; ++round) {
    std::string source;
    const int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      if (random() % 3 == 0) {
        source += std::string(random() % 22, static_cast<char>('0' + random() % 10));
      } else {
        source += pieces[random() % std::size(pieces)];
      }
    }
    const plchook_test::GuardedBytes exact(source);
    for (const FoldTable* fold : kFoldings) {
      const PragmaText text(std::string_view(exact.data(), exact.size()), *fold);
      for (int32_t at = -1; at <= static_cast<int32_t>(source.size()); ++at) {
        const NumberValue read = plchook::pragma::ParseNumberValueAt(text, at);
        const NumberValue expected = plchook_test::ReferenceValue(source, at, *fold);
        ASSERT_EQ(read.kind, expected.kind) << at << " in " << source;
        ASSERT_EQ(read.value, expected.value) << at << " in " << source;
      }
    }
  }
}

// Texts that end right before a no-access page, with no NUL after them: a read past the end
// faults. Under every folding, since a double-byte one looks one byte ahead for a trail byte.
TEST(Scanner, NeverReadsPastTheEnd) {
  const char* const texts[] = {"MIN=",          "MIN=\"",       "MIN=\"5",    "MIN=-",
                               "MIN=\"-",       "MIN=12",       "value=TRU",  "value=\"FALSE",
                               "value=TRUE",    "value=\"TRUE", "value=\x84", "value=\"\x84",
                               "value=TRU\x84", "MIN=\x81"};
  for (const FoldTable* fold : kFoldings) {
    for (std::string_view source : texts) {
      const plchook_test::GuardedBytes exact(source);
      const PragmaText text(std::string_view(exact.data(), exact.size()), *fold);
      const std::string_view key = source.substr(0, source.find('=') + 1);
      ParseNumberValue(text, key);
      int32_t position = static_cast<int32_t>(key.size());
      int64_t value = 0;
      ParseBoolValue(text, position, value);
      for (int32_t at = 0; at <= static_cast<int32_t>(source.size()); ++at) {
        position = at;
        ParseBoolValue(text, position, value);
      }
    }
  }
}

TEST(FoldToUpper, KeepsLengthAndRaisesOnlyLetters) {
  std::string text = "aZ09=\"-;\r\n{}";
  plchook::FoldToUpper(text.data(), text.size());
  EXPECT_EQ(text, "AZ09=\"-;\r\n{}");
}

#ifdef _WIN32
// A text of every character of the process's code page, each once: folded one character at a time
// by the table, it comes out as CharUpperBuffA folds it whole.
TEST(FoldToUpper, AsCharUpperBuffAFoldsAWellFormedText) {
  const UINT codePage = ::GetACP();
  std::string text;
  for (int b = 1; b < 256; ++b) {
    if (!::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(b))) {
      text += static_cast<char>(b);
      continue;
    }
    for (int trail = 1; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(b), static_cast<char>(trail)};
      WCHAR wide[2];
      if (::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, pair, 2, wide, 2) == 1) {
        text.append(pair, 2);
      }
    }
  }
  std::string expected = text;
  ASSERT_EQ(::CharUpperBuffA(expected.data(), static_cast<DWORD>(expected.size())), text.size());
  plchook::FoldToUpper(text.data(), text.size());
  const auto differ = std::mismatch(text.begin(), text.end(), expected.begin());
  EXPECT_TRUE(differ.first == text.end())
      << "code page " << codePage << ": first difference at byte " << (differ.first - text.begin());
}
#endif

struct DoubleByteCase {
  const char* what;
  const char* text;
  const char* key;
  int32_t expected;
};

// Under the double-byte folding. A key may begin at a trail byte; whether a byte is raised depends
// on the character it belongs to, found from the text's start.
const DoubleByteCase kDoubleByteCases[] = {
    {"Cyrillic m raised whole: its trail byte is M",
     "\x84\x7D"
     "AX=1",
     "MAX=", 5},
    {"the same character in a run of characters",
     "\x81\x81\x84\x7D"
     "AX=1",
     "MAX=", 7},
    {"one byte further: 84 is a trail byte, 7D a character",
     "\x81\x84\x7D"
     "AX=1",
     "MAX=", -1},
    {"a trail byte that is a letter is not raised alone", "\x83subindex=3", "subindex=", -1},
    {"the letters after it are raised", "\x83subindex=3", "ubindex=", 10},
    {"lead byte without a valid trail byte stays; the next byte is a character", "\x85min=5",
     "MIN=", 5},
    {"lead byte before a byte that is no trail byte", "\x84=MIN=5", "MIN=", 6},
    {"lead byte at the end of the text", "MIN=\x84", "MIN=", 4},
    {"full-width letters are raised, ASCII keys unaffected", "\x82\x81min=2", "MIN=", 6},
    {"a key of double-byte characters, folded as the text is", "x\x82\x81=1", "\x82\x81=", 4},
    {"... whatever its case", "x\x82\x60=1", "\x82\x81=", 4},
    {"... and its lead byte counts as well as its trail byte", "x\x83\x60=1", "\x82\x81=", -1},
    {"a one-byte key at a trail byte", "\x84\x7D", "M", 2},
};

// The double-byte folding, and the same made not plain ASCII by a byte the cases do not hold: the
// fast path and the general one.
const FoldTable* const kDoubleByteFoldings[] = {&plchook_test::DoubleByteFold(),
                                                &plchook_test::DoubleByteFoldIntoAscii()};

TEST(DoubleByte, FindKeyPos) {
  for (const FoldTable* fold : kDoubleByteFoldings) {
    for (const DoubleByteCase& c : kDoubleByteCases) {
      const plchook_test::GuardedBytes exact(c.text);
      const PragmaText text(std::string_view(exact.data(), exact.size()), *fold);
      EXPECT_EQ(FindKeyPos(text, c.key), c.expected)
          << c.what << ", plain ASCII " << fold->plainAscii;
    }
  }
}

TEST(DoubleByte, BooleanAtATrailByte) {
  for (const FoldTable* fold : kDoubleByteFoldings) {
    // 84 85 is Cyrillic t, raised to 84 54: its trail byte reads as the T of TRUE.
    const PragmaText text("x\x84\x85RUE", *fold);
    int32_t position = 2;
    int64_t value = 42;
    EXPECT_TRUE(ParseBoolValue(text, position, value));
    EXPECT_EQ(position, 5);
    EXPECT_EQ(value, 1);
    // 84 85 seen from its lead byte is no T.
    position = 1;
    EXPECT_FALSE(ParseBoolValue(text, position, value));
    // Not raised alone: 83 74 keeps its trail byte t.
    position = 2;
    EXPECT_FALSE(ParseBoolValue(PragmaText("x\x83tRUE", *fold), position, value));
  }
}

// Keys the one pass cannot take through an anchor, each found by a pass of its own, beside some it
// takes: one byte, no anchor, a space before another letter than the other space key's, too long
// for one comparison, not ASCII.
constexpr std::string_view kFallbackKeys[] = {
    "x", "=", "MIN=", "end block", "l list", "description_of_entry=", "\x82\x81=", "list",
};
constexpr KeySet kFallbackSet(kFallbackKeys);

// Random texts of key fragments, lead, trail and other bytes, long enough for the blocks: the
// one-pass search, a pass per key and the single search agree with the folded copy for every key.
TEST(KeySet, FindAgreesWithAFoldedCopy) {
  const char* const pieces[] = {"min=",      "MAX=",     "value",      "=",
                                "'",         "\"",       " ",          "list",
                                "l",         "sub",      "index",      "base",
                                "ARRAY",     "template", "\x81",       "\x84",
                                "\x7D",      "\x85",     "\x83s",      "\x82\x81",
                                "Parameter", "instance", "SelectText", "MinIntern",
                                "maxintern", "7",        "x",          "\xFD",
                                "end",       " block",   "descr",      "iption_of_entry",
                                "m\xFDn="};
  std::mt19937 random(20261224);
  for (int round = 0; round < 1500; ++round) {
    std::string source;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) source += pieces[random() % std::size(pieces)];
    const plchook_test::GuardedBytes exact(source);
    const std::string_view raw(exact.data(), exact.size());
    for (const FoldTable* fold : kFoldings) {
      const PragmaText text(raw, *fold);
      for (const KeySet* set : {&plchook::pragma::CheckedKeys(), &kFallbackSet}) {
        const KeyPositions found = set->Find(text);
        const KeyPositions each = set->FindEach(text);
        for (std::size_t k = 0; k < KeyPositions::kMaxKeys; ++k) {
          // No position for an index past the set.
          const std::string_view key = k < set->size() ? (*set)[k] : "";
          const int32_t expected =
              k < set->size() ? plchook_test::FoldedCopySearch(source, key, *fold) : -1;
          ASSERT_EQ(found.at[k], expected) << key << " in " << source;
          ASSERT_EQ(each.at[k], expected) << key << " in " << source;
        }
      }
    }
  }
}

// Where a key's search ends or its first byte decides, with a set small enough that one key is the
// last one left, and the checker's own.
constexpr std::string_view kSmallKeys[] = {"a=", "b list", "c="};
constexpr KeySet kSmallSet(kSmallKeys);

struct FindCase {
  const char* what;
  const KeySet& set;
  std::string_view text;
  bool doubleByte;  // under the double-byte folding, else the build's
};

const FindCase kFindCases[] = {
    {"a key whose anchor is the text's second byte", kSmallSet, "a=1", false},
    {"the last key left is an equals key, blocks later", kSmallSet,
     "b list c= ________________________________________ a=", false},
    {"the last key left is a space key", plchook::pragma::CheckedKeys(),
     "instance list template=ARRAY parameter list", false},
    {"a key's rest without its first byte", kSmallSet, "xa= _= b list", false},
    {"a key cut off by the end leaves found keys as they are", plchook::pragma::CheckedKeys(),
     "MIN=1 template=MIN=", false},
    {"a key in upper case, its letters before the anchor too", plchook::pragma::CheckedKeys(),
     "instance list TEMPLATE=ARRAY", false},
    {"a key longer than one comparison: its bytes past sixteen count", kFallbackSet,
     "description_of_eXtry=1", false},
    {"any byte may stand before a key, 0 too", kSmallSet, std::string_view("\0\0a=1", 5), false},
    {"an anchor just past the first sixteen bytes, the next block's first",
     plchook::pragma::CheckedKeys(), "xxxxxxxxxxxxxMIN=9 MAX=1", false},
    {"a key whose first byte is a trail byte raised to a letter", plchook::pragma::CheckedKeys(),
     "\x84\x7D"
     "AX=1",
     true},
};

TEST(KeySet, FindTable) {
  for (const FindCase& c : kFindCases) {
    const FoldTable& fold =
        c.doubleByte ? plchook_test::DoubleByteFold() : plchook::ProcessFoldTable();
    const plchook_test::GuardedBytes exact(c.text);
    const KeyPositions found =
        c.set.Find(PragmaText(std::string_view(exact.data(), exact.size()), fold));
    for (std::size_t k = 0; k < c.set.size(); ++k) {
      EXPECT_EQ(found.at[k], plchook_test::FoldedCopySearch(c.text, c.set[k], fold))
          << c.what << ": " << c.set[k];
    }
  }
}

#if !defined(_WIN32)
// A text just over 2 GiB, of zero pages that cost next to no memory: a key may end at the host's
// last 32-bit position, and one that ends past it has none.
TEST(KeySet, PositionsEndAtTheHostsLimit) {
#if !defined(PLCHOOK_SSE2) && !defined(__OPTIMIZE__)
  GTEST_SKIP() << "2 GiB a byte at a time unoptimised: in the optimised builds only";
#endif
  constexpr std::size_t kLimit = std::numeric_limits<int32_t>::max();
  constexpr std::size_t kSize = kLimit + 4096;
  void* const map = mmap(nullptr, kSize, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (map == MAP_FAILED) GTEST_SKIP() << "no room for a text of 2 GiB";
  const std::unique_ptr<void, void (*)(void*)> unmap(map, [](void* m) { munmap(m, kSize); });
  char* const bytes = static_cast<char*>(map);
  std::memcpy(bytes + kLimit - 4, "MIN=", 4);
  std::memcpy(bytes + kLimit + 1, "MAX=", 4);
  static constexpr std::string_view kKeys[] = {"MIN=", "MAX="};
  static constexpr KeySet kSet(kKeys);
  const KeyPositions found = kSet.Find(PragmaText(std::string_view(bytes, kSize)));
  EXPECT_EQ(found.at[0], std::numeric_limits<int32_t>::max());
  EXPECT_EQ(found.at[1], -1);
}
#endif

// A byte above 0x7F in a key is compared by its folding, never raw: 90 is raised to 80, as Cyrillic
// dje under code page 1251.
TEST(FindKeyPos, FoldsAKeyByteAboveAscii) {
  static const FoldTable fold = [] {
    FoldTable t{};
    for (int b = 0; b < 256; ++b) {
      t.single[b] = static_cast<uint8_t>(b >= 'a' && b <= 'z' ? b - ('a' - 'A') : b);
    }
    t.single[0x90] = 0x80;
    t.plainAscii = plchook::PlainAscii(t);
    return t;
  }();
  ASSERT_TRUE(fold.plainAscii);
  EXPECT_EQ(FindKeyPos(PragmaText("x\x90=1", fold), "x\x80="), 3);
}

// Texts that begin right after a no-access page, keys and lead bytes first: no scanner looks at
// the byte before the text, whatever it would make of it.
TEST(Scanner, NeverReadsBeforeTheStart) {
  const char* const texts[] = {"MAX=1",
                               "a=1",
                               ("\x84\x7D"
                                "AX=1"),
                               "\x81\x84\x7D=",
                               "TRUE",
                               "\x84\x85RUE",
                               "parameter list",
                               "\x82\x81=1"};
  for (const FoldTable* fold : kFoldings) {
    for (std::string_view source : texts) {
      const plchook_test::FrontGuardedBytes front(source);
      const PragmaText text(front.view(), *fold);
      for (const KeySet* set : {&plchook::pragma::CheckedKeys(), &kFallbackSet, &kSmallSet}) {
        set->Find(text);
        set->FindEach(text);
      }
      for (int32_t at = 0; at <= static_cast<int32_t>(source.size()); ++at) {
        plchook::pragma::ParseNumberValueAt(text, at);
        int32_t position = at;
        int64_t value = 0;
        ParseBoolValue(text, position, value);
      }
    }
  }
}

// The vector code against its plain loops, at every start in texts of every length up to three
// blocks, dense with anchors and near-misses.
TEST(KeyFilter, AgreesWithThePlainLoops) {
  namespace key_filter = plchook::pragma::key_filter;
  const char alphabet[] = {'=', ' ', 'l', 'L', 'i', '\x8C', 'M', 'm', '\0'};
  const key_filter::Pattern patterns[] = {key_filter::Pattern("MIN="),
                                          key_filter::Pattern("instance list"),
                                          key_filter::Pattern("SelectText=\"_=!?")};
  const key_filter::Anchors wants[] = {{true, false, 'l'}, {false, true, 'l'}, {true, true, 'i'}};
  std::mt19937 random(7);
  for (std::size_t length = 0; length <= 70; ++length) {
    std::string source(length, ' ');
    for (char& c : source) c = alphabet[random() % std::size(alphabet)];
    if (length >= 20) source.replace(length - 20, 4, "mIn=");
    const plchook_test::GuardedBytes exact(source);
    const std::string_view raw(exact.data(), exact.size());
    for (std::size_t start = 0; start < length; ++start) {
      for (const key_filter::Anchors& want : wants) {
        // None passed over, and those of the block it stops at.
        const key_filter::Block block = key_filter::FindAnchors(raw, start, want);
        ASSERT_GE(block.start, start);
        for (std::size_t p = start; p < block.start; p += 16) {
          ASSERT_EQ(key_filter::FindAnchorsPlain(raw, p, std::min<std::size_t>(16, block.start - p),
                                                 want),
                    0u)
              << "from " << start << " in " << length;
        }
        ASSERT_EQ(block.found, key_filter::FindAnchorsPlain(raw, block.start, block.width, want))
            << "from " << start << " in " << length;
      }
      for (const key_filter::Pattern& pattern : patterns) {
        if (start + pattern.text.size() > length) continue;
        ASSERT_EQ(key_filter::SameBytes(raw, start, pattern),
                  key_filter::SameBytesPlain(raw, start, pattern))
            << pattern.text << " at " << start << " in " << length;
      }
    }
  }
}

}  // namespace
