// A baseline's places and fingerprints: the same however the lint is called and however a pragma
// is laid out, and a baseline of the previous form read as it was written.
#include "baseline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace lint = plchook::lint;

TEST(BaselinePlaces, OneSpellingEach) {
  const struct {
    const char* what;
    const char* path;
    const char* place;
  } cases[] = {
      {"plain", "/home/u/proj/src/x.st", "/home/u/proj/src/x.st"},
      {"empty and . segments", "/home/u/./proj//src/./x.st", "/home/u/proj/src/x.st"},
      {".. taken back, not above the root", "/home/u/other/../proj/x.st", "/home/u/proj/x.st"},
      {"above the root", "/../x.st", "/x.st"},
      {"a drive, either case, Windows separators", "c:\\Proj\\src\\x.st", "C:/Proj/src/x.st"},
      {"a share", "\\\\server\\share\\x.st", "//server/share/x.st"},
      {"a byte that is not UTF-8", "/p/caf\xE9.st", "/p/caf%E9.st"},
      {"a control character", "/p/a\nb.st", "/p/a%0Ab.st"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lint::BaselinePlace(c.path), c.place) << c.what;
  }
  // Escaped names go back to the bytes they were.
  EXPECT_EQ(lint::PathOfPlace(lint::BaselinePlace("/p/caf\xE9%41.st")), "/p/caf\xE9%41.st");
}

TEST(BaselinePlaces, RelativeToAFolder) {
  const struct {
    const char* what;
    const char* folder;
    const char* place;
    const char* relative;
  } cases[] = {
      {"inside", "/r", "/r/src/x.st", "src/x.st"},
      {"beside", "/r/ci", "/r/src/x.st", "../src/x.st"},
      {"a shared beginning of a name is no shared folder", "/r/src2", "/r/src/x.st", "../src/x.st"},
      {"from the root", "/", "/x.st", "x.st"},
      {"another drive stays absolute", "C:/r", "D:/r/x.st", "D:/r/x.st"},
      {"escaped names stay escaped", "/r", "/r/caf%E9.st", "caf%E9.st"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lint::RelativePlace(c.folder, c.place), c.relative) << c.what;
    EXPECT_EQ(lint::JoinedPlace(c.folder, c.relative), c.place) << c.what << ", joined again";
  }
  EXPECT_EQ(lint::FolderOfPlace("/r/lint-baseline.json"), "/r");
  EXPECT_EQ(lint::FolderOfPlace("/x.st"), "/");
  EXPECT_TRUE(lint::IsInsidePlace("/r/src", "/r/src/a/x.st"));
  EXPECT_FALSE(lint::IsInsidePlace("/r/src", "/r/src2/x.st"));
  EXPECT_FALSE(lint::IsInsidePlace("/r/src", "/r/src"));
}

// Whitespace outside quoted values does not count, but for one space between words; what the
// check reads differently does.
TEST(PragmaTextHash, WhitespaceBetweenTokens) {
  const struct {
    const char* what;
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"continuation lines re-indented", "MIN=0\n    MAX=9\n    value=1",
       "MIN=0\n\tMAX=9\n\t\tvalue=1", true},
      {"lines joined", "MIN=0\n  MAX=9", "MIN=0 MAX=9", true},
      {"CR LF", "MIN=0\r\n  MAX=9", "MIN=0\n  MAX=9", true},
      {"blanks around punctuation", "SelectText='a;b' MIN = 0", "SelectText = 'a;b'MIN=0", true},
      {"before and after", "  MIN=x  ", "MIN=x", true},
      {"a space that parts two words", "MIN=1 0", "MIN=10", false},
      {"inside a quoted value", "SelectText='a; b'", "SelectText='a;b'", false},
      {"a quote a line end closes", "value='x\n   MIN=0", "value='x\nMIN=0", true},
      {"an escaped quote keeps it open", "a='$' b'", "a='$'b'", false},
      {"another text", "MIN=0", "MIN=1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lint::PragmaTextHash(c.a) == lint::PragmaTextHash(c.b), c.same) << c.what;
  }
  // Version 1 counted every byte but CR.
  EXPECT_EQ(lint::PragmaTextHashVersion1("MIN=0\r\n MAX=9"),
            lint::PragmaTextHashVersion1("MIN=0\n MAX=9"));
  EXPECT_NE(lint::PragmaTextHashVersion1("MIN=0\n MAX=9"),
            lint::PragmaTextHashVersion1("MIN=0\n  MAX=9"));
}

// The previous release's fingerprints, as its baselines hold them, are made again: this is what
// an old entry is recognised by.
TEST(PragmaTextHash, Version1AsItWas) {
  // The entry of the first pragma of tests/lint/baselined/src/declarations.st, {MIN=5 MAX=1}, in
  // the baseline beside it, which that release wrote.
  const std::uint64_t pragma =
      lint::PragmaFingerprint(lint::PragmaTextHashVersion1("MIN=5 MAX=1"), 0);
  EXPECT_EQ(lint::BaselineFingerprint(pragma, "external-range-empty"), "4f1bed3426f19788");
}

TEST(ReadBaseline, BothVersions) {
  std::vector<lint::BaselineEntry> entries;
  long version = 0;
  EXPECT_EQ(lint::ReadBaseline("{\"version\": 1, \"findings\": [{\"file\": \"x.st\", \"rule\": "
                               "\"value-syntax\", \"fingerprint\": \"0123456789abcdef\"}]}",
                               entries, version),
            "");
  EXPECT_EQ(version, 1);
  ASSERT_EQ(entries.size(), 1u);
  const std::string written = lint::WriteBaseline(entries);
  EXPECT_EQ(written.substr(0, 18), "{\n  \"version\": 2,\n");
  EXPECT_EQ(lint::ReadBaseline(written, entries, version), "");
  EXPECT_EQ(version, 2);
  EXPECT_EQ(lint::ReadBaseline("{\"version\": 3, \"findings\": []}", entries, version),
            "version 2 or 1 expected (this lint reads no other)");
  std::uint64_t value = 0;
  EXPECT_TRUE(lint::ParseBaselineFingerprint("0123456789abcdef", value));
  EXPECT_EQ(value, 0x0123456789abcdefull);
  EXPECT_FALSE(lint::ParseBaselineFingerprint("0123456789ABCDEF", value));
}

}  // namespace
