/*
 * Checks the code page tables for 1252 and 932 through lookup, upper-casing, single-character
 * decoding and conversion to UTF-8. Each test gets its table from Find and passes it, or its fold
 * member, to the function under test. The 932 cases concentrate on where a character ends, since a
 * trail byte can equal an ASCII letter.
 */
#include "codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plchook::codepages::Decode;
using plchook::codepages::Find;

// Takes the text by value because FoldToUpper works in place on a pointer and size, so folding
// cannot change the length. Find's result is dereferenced unchecked: pass only a code page it
// knows.
std::string Folded(unsigned codePage, std::string text) {
  plchook::FoldToUpper(text.data(), text.size(), Find(codePage)->fold);
  return text;
}

TEST(CodePages, KnownAndUnknown) {
  EXPECT_NE(Find(1252), nullptr);
  EXPECT_NE(Find(932), nullptr);
  EXPECT_EQ(Find(65001), nullptr) << "UTF-8 is no ANSI code page the host runs under";
}

TEST(CodePages, FoldAsTheDllDoes) {
  const struct {
    const char* what;
    unsigned codePage;
    std::string text, expected;
  } cases[] = {
      {"ASCII letters", 1252, "min=abc_Z9", "MIN=ABC_Z9"},
      {"Latin-1 letters", 1252, "\xE9\xFC\xE6", "\xC9\xDC\xC6"},
      {"letters of the 0x80 row", 1252, "\x9A\x9C\x9E", "\x8A\x8C\x8E"},
      {"y with diaeresis and sharp s", 1252, "\xFF\xDF", "\x9F\xDF"},
      {"signs stay", 1252, "\x80\xD7\xF7", "\x80\xD7\xF7"},
      {"ASCII under 932", 932, "max=", "MAX="},
      {"a trail byte that is a letter is not raised alone", 932, "\x83s", "\x83s"},
      {"Cyrillic raised as a whole", 932, "\x84\x7D", "\x84\x4D"},
      {"full-width letters", 932, "\x82\x81\x82\x9A", "\x82\x60\x82\x79"},
      {"half-width katakana stay", 932, "\xB1\xDD", "\xB1\xDD"},
      {"a lead byte at the end stays", 932, "a\x82", "A\x82"},
      {"a lead byte without a valid trail stays, the next byte alone", 932, "\x81 a", "\x81 A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Folded(c.codePage, c.text), c.expected) << c.what;
  }
}

TEST(CodePages, DecodeCharacters) {
  const struct {
    const char* what;
    unsigned codePage;
    std::string text;
    char32_t character;
    std::size_t length;
  } cases[] = {
      {"ASCII", 1252, "A", U'A', 1},
      {"the euro sign", 1252, "\x80", U'\u20AC', 1},
      {"u with diaeresis", 1252, "\xFC", U'\u00FC', 1},
      {"a hiragana", 932, "\x82\xA0", U'\u3042', 2},
      {"a half-width katakana", 932, "\xB1", U'\uFF71', 1},
      {"a lead byte at the end", 932, "\x82", U'\uFFFD', 1},
      {"a lead byte with no valid trail", 932, "\x81 ", U'\uFFFD', 1},
  };
  for (const auto& c : cases) {
    // Only the first character is decoded. A broken pair reports length 1, not 2, so for "\x81 "
    // the blank is left to be decoded by itself.
    const auto decoded = Decode(*Find(c.codePage), c.text.data(), c.text.size());
    EXPECT_EQ(decoded.character, c.character) << c.what;
    EXPECT_EQ(decoded.length, c.length) << c.what;
  }
}

TEST(CodePages, ToUtf8) {
  EXPECT_EQ(plchook::codepages::ToUtf8(*Find(1252), "Gr\xFCn \x80"), "Gr\u00FCn \u20AC");
  // The literal is split because a hex escape takes in every hex digit after it: unsplit, \xB1a
  // would be one escape.
  EXPECT_EQ(plchook::codepages::ToUtf8(*Find(932),
                                       "\x82\xA0\xB1"
                                       "a\x82"),
            "\u3042\uFF71a\uFFFD");
}

}  // namespace
