// Key search and value reading, in the build's own case folding (ASCII natively, the ANSI code
// page in the Windows build).
#include "pragma/scanner.h"
#include "support/guard_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace {

using plchook::pragma::FindKeyPos;
using plchook::pragma::FoldedText;
using plchook::pragma::kValueAbsent;
using plchook::pragma::ParseBoolValue;
using plchook::pragma::ParseNumberValue;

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
};

TEST(FindKeyPos, Table) {
  for (const KeyCase& c : kKeyCases) {
    const FoldedText text(c.text);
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
        const FoldedText text(source);
        EXPECT_EQ(FindKeyPos(text, key), static_cast<int32_t>(at + key.size()))
            << key << " at " << at << " in " << length;
        if (key == "MIN=") {
          EXPECT_EQ(FindKeyPos(text, "min="), static_cast<int32_t>(at + 4));
        }
      }
      EXPECT_EQ(FindKeyPos(FoldedText(std::string(length, 'x')), key), -1) << key << length;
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
    {"leading space", "x= TRUE", 2, false, 2, 42},
};

TEST(ParseBoolValue, Table) {
  for (const BoolCase& c : kBoolCases) {
    const FoldedText text(c.text);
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
  bool ok;
  int64_t value;  // the value, or the status left by a failure
};

const NumberCase kNumberCases[] = {
    {"plain digits", "MIN=5", "MIN=", true, 5},
    {"minus sign", "MIN=-5", "MIN=", true, -5},
    {"plus sign", "MIN=+5", "MIN=", true, 5},
    {"quoted minus", "MIN=\"-5\"", "MIN=", true, -5},
    {"quoted plus", "MIN=\"+5\"", "MIN=", true, 5},
    {"unquoted value ends at a non-digit", "MIN=5x", "MIN=", true, 5},
    {"unquoted value ends at the end of the text", "MIN=123", "MIN=", true, 123},
    {"quoted value with a letter", "MIN=\"5x\"", "MIN=", false, 1},
    {"quoted value without its closing quote", "MIN=\"5", "MIN=", false, 1},
    {"empty quotes", "MIN=\"\"", "MIN=", false, 0},
    {"lone opening quote at the end", "MIN=\"", "MIN=", false, 1},
    {"space before the digits", "MIN= 5", "MIN=", false, 1},
    {"space inside the quotes", "MIN=\" 5\"", "MIN=", false, 1},
    {"key at the very end", "MIN=", "MIN=", false, 1},
    {"lone minus", "MIN=-", "MIN=", false, 1},
    {"sign followed by a letter", "MIN=-x", "MIN=", false, 1},
    {"quoted lone sign", "MIN=\"-\"", "MIN=", false, 1},
    {"two signs", "MIN=+-5", "MIN=", false, 1},
    {"byte above 127 is no digit", "MIN=\xB2", "MIN=", false, 1},
    {"true", "value=true", "value=", true, 1},
    {"TRUEX reads as TRUE", "value=TRUEX", "value=", true, 1},
    {"FALSE followed by more", "value=FALSE;", "value=", true, 0},
    {"quoted FALSE", "value=\"FALSE\"", "value=", true, 0},
    {"quoted true", "value=\"true\"", "value=", true, 1},
    {"quoted TRUE, space before the quote: its value is the status", "value=\"TRUE \"",
     "value=", false, 1},
    {"quoted FALSE, space before the quote: its value is the status", "value=\"FALSE \"",
     "value=", false, 0},
    {"quoted TRUE at the end of the text", "value=\"TRUE", "value=", false, 1},
    {"neither number nor boolean", "value=abc", "value=", false, 1},
    {"key found whatever its case", "min=7", "MIN=", true, 7},
    {"first occurrence is read", "MIN=x MIN=3", "MIN=", false, 1},
    {"absent key", "MAX=3", "MIN=", false, kValueAbsent},
    {"absent key in an empty text", "", "MIN=", false, kValueAbsent},
    {"largest value", "MIN=9223372036854775807", "MIN=", true, kMax},
    {"one past the largest saturates", "MIN=9223372036854775808", "MIN=", true, kMax},
    {"twenty nines saturate", "MIN=99999999999999999999", "MIN=", true, kMax},
    {"smallest value", "MIN=-9223372036854775808", "MIN=", true, kMin},
    {"one below the smallest saturates", "MIN=-9223372036854775809", "MIN=", true, kMin},
    {"quoted twenty nines with a minus", "MIN=\"-99999999999999999999\"", "MIN=", true, kMin},
    {"leading zeros", "MIN=007", "MIN=", true, 7},
};

TEST(ParseNumberValue, Table) {
  for (const NumberCase& c : kNumberCases) {
    const FoldedText text(c.text);
    int64_t value = 42;
    EXPECT_EQ(ParseNumberValue(text, c.key, value), c.ok) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
  }
}

// Texts that end right before a no-access page, with no NUL after them: a read past the end
// faults.
TEST(Scanner, NeverReadsPastTheEnd) {
  const char* const texts[] = {"MIN=",       "MIN=\"",      "MIN=\"5",   "MIN=-",
                               "MIN=\"-",    "MIN=12",      "value=TRU", "value=\"FALSE",
                               "value=TRUE", "value=\"TRUE"};
  for (std::string_view source : texts) {
    const plchook_test::GuardedBytes exact(source);
    const FoldedText text(std::string_view(exact.data(), exact.size()));
    int64_t value = 0;
    ParseNumberValue(text, source.substr(0, source.find('=') + 1), value);
    int32_t position = static_cast<int32_t>(source.find('=') + 1);
    ParseBoolValue(text, position, value);
  }
}

TEST(FoldedText, KeepsLengthAndRaisesOnlyLetters) {
  // Longer than the inline buffer as well, so both storages are covered.
  for (std::size_t repeat : {1u, 400u}) {
    std::string source;
    for (std::size_t i = 0; i < repeat; ++i) source += "aZ09=\"-;\r\n";
    std::string expected;
    for (std::size_t i = 0; i < repeat; ++i) expected += "AZ09=\"-;\r\n";
    const FoldedText text(source);
    EXPECT_EQ(text.text().data(), source.data());
    EXPECT_EQ(text.upper(), expected) << repeat;
  }
}

}  // namespace
