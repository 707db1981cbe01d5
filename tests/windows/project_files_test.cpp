// Project path, ECI lookup and clean-up, on real files and directories in a scratch folder.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/handle_count.h"
#include "support/hook_library.h"
#include "support/scratch_dir.h"
#include "support/test_folder.h"

namespace {

using plchook_test::CallHook;
using plchook_test::CurrentDirectory;
using plchook_test::ScratchDir;

// Runs the hooks that open a project, look up an ECI file and clean up after a compile against
// real files, then checks return values, returned paths and what is left on disk. The library
// behind CallHook remembers the project between calls, so the ProjectOpen in a test decides what
// its GetEciPath finds, while PostCompileEci gets its path directly. PathBuffer stands for the
// host's fixed buffer and shows writes just outside it. Clean-up cases are table rows run by
// ExpectCleanUp, and the last tests count handles to show that searches are closed.
constexpr std::size_t kHostBuffer = 256;

// The path is the second argument; the values around it are not paths, so a hook that read the
// wrong position would not find the project.
int32_t ProjectOpen(const char* path) { return CallHook("HDllProjectOpen", 0, path, 0xDEAD); }

// The host's buffer, with canaries on both sides.
struct PathBuffer {
  // 16 canary bytes, the host's 256 and 16 more canaries make 288 bytes.
  char bytes[kHostBuffer + 32];
  // The fill covers the host's part too, so an empty string read from it later proves that the
  // hook wrote a terminator.
  PathBuffer() { std::memset(bytes, '#', sizeof bytes); }
  char* host() { return bytes + 16; }
  bool canariesIntact() const {
    for (std::size_t i = 0; i < 16; ++i) {
      // The second canary block starts at 16 + 256 = 272, so the last index checked is 287, the
      // final byte of the array.
      if (bytes[i] != '#' || bytes[16 + kHostBuffer + i] != '#') return false;
    }
    return true;
  }
};

// The hook is given no size, so it has to keep to the 256 bytes by itself.
int32_t GetEciPath(PathBuffer& buffer) { return CallHook("HDllGetECIPath", buffer.host(), 7, 8); }

// Here the path is the third argument, again between values that are no paths.
int32_t PostCompileEci(const std::string& path) {
  return CallHook("HDllPostCompileECI", 0xDEAD, 0xBEEF, path.c_str(), 1, 2);
}

// Sorts its own copy, so that comparisons do not depend on the order in which a directory lists
// its entries.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// A folder whose path is `length` characters long, inside `scratch`.
std::string MakeDirOfLength(const ScratchDir& scratch, std::size_t length) {
  // The extra 1 is the separator: with a 40-character scratch path and a length of 240, the name
  // gets 199 characters. The length must be greater than this base, because a smaller one would
  // wrap the unsigned subtraction below.
  const std::size_t base = scratch.path().size() + 1;
  std::string name(length - base, 'd');
  scratch.MakeDir(name);
  return scratch.Join(name);
}

TEST(EciPath, BeforeAnyProjectSearchesTheCurrentDirectory) {
  ScratchDir dir;
  dir.WriteFile("Only.ECI");
  CurrentDirectory cwd(dir.path());
  // The library used by CallHook may still hold a project from an earlier test, so the state
  // before any project needs a newly loaded one.
  plchook_test::FreshHookLibrary fresh(dir.path());
  ASSERT_TRUE(fresh.loaded());
  PathBuffer buffer;
  EXPECT_EQ(fresh.get().Call("HDllGetECIPath", buffer.host()), 1);
  // With no project there is no folder to put in front, so the bare file name is expected.
  EXPECT_STREQ(buffer.host(), "Only.ECI");
  EXPECT_TRUE(buffer.canariesIntact());
}

TEST(EciPath, FindsAnEciFileBesideTheProject) {
  ScratchDir dir;
  dir.WriteFile("Line.pro");
  dir.WriteFile("Line.ECI");
  dir.WriteFile("Old.ECI");
  EXPECT_EQ(ProjectOpen(dir.Join("Line.pro").c_str()), 1);
  PathBuffer buffer;
  ASSERT_EQ(GetEciPath(buffer), 1);
  const std::string found = buffer.host();
  // Both files qualify and neither is preferred, so the test accepts whichever the search meets
  // first.
  EXPECT_TRUE(found == dir.Join("Line.ECI") || found == dir.Join("Old.ECI")) << found;
  EXPECT_TRUE(buffer.canariesIntact());
}

TEST(EciPath, OnlyFilesWhoseExtensionIsEciInAnyCase) {
  struct Case {
    const char* what;
    std::vector<const char*> files;
    std::vector<const char*> dirs;
    const char* expected;  // null: none
  };
  const Case cases[] = {
      {"lower-case extension counts", {"p.pro", "x.eci"}, {}, "x.eci"},
      {"mixed-case extension counts", {"p.pro", "x.Eci"}, {}, "x.Eci"},
      {"extension that only begins with ECI", {"p.pro", "x.ECIX", "y.eci_old"}, {}, nullptr},
      {"ECI before another extension", {"p.pro", "x.ECI.bak"}, {}, nullptr},
      {"directory named like an ECI file", {"p.pro"}, {"Sub.ECI"}, nullptr},
      {"directory skipped, file after it found", {"p.pro", "z.ECI"}, {"a.ECI"}, "z.ECI"},
      {"no ECI file at all", {"p.pro", "notes.txt"}, {}, nullptr},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    for (const char* f : c.files) dir.WriteFile(f);
    for (const char* d : c.dirs) dir.MakeDir(d);
    ProjectOpen(dir.Join("p.pro").c_str());
    PathBuffer buffer;
    const int32_t result = GetEciPath(buffer);
    if (c.expected == nullptr) {
      EXPECT_EQ(result, 0) << c.what;
      // A failed lookup must still leave an empty string, not the '#' fill.
      EXPECT_STREQ(buffer.host(), "") << c.what;
    } else {
      EXPECT_EQ(result, 1) << c.what;
      // Compares the full path, with the name spelt as it was created, so x.Eci must not come back
      // in another case.
      EXPECT_EQ(buffer.host(), dir.Join(c.expected)) << c.what;
    }
    EXPECT_TRUE(buffer.canariesIntact()) << c.what;
  }
}

TEST(EciPath, SecondProjectReplacesTheFirst) {
  ScratchDir first, second;
  first.WriteFile("A.ECI");
  second.WriteFile("B.ECI");
  // Neither project file is created: the lookup needs just the folder part of the path.
  ProjectOpen(first.Join("a.pro").c_str());
  ProjectOpen(second.Join("b.pro").c_str());
  PathBuffer buffer;
  ASSERT_EQ(GetEciPath(buffer), 1);
  EXPECT_EQ(buffer.host(), second.Join("B.ECI"));
}

TEST(EciPath, OverLongProjectPathLeavesNoProject) {
  ScratchDir dir;
  dir.WriteFile("Here.ECI");  // must not be found through a current-directory search
  CurrentDirectory cwd(dir.path());
  // 256 is the shortest length that fails, since 256 characters leave no room for the terminator
  // in 256 bytes.
  for (std::size_t length : {256u, 257u, 1000u}) {
    const std::string path = "C:\\" + std::string(length - 3, 'p');
    EXPECT_EQ(ProjectOpen(path.c_str()), 1) << length;
    PathBuffer buffer;
    EXPECT_EQ(GetEciPath(buffer), 0) << length;
    EXPECT_STREQ(buffer.host(), "") << length;
    EXPECT_TRUE(buffer.canariesIntact()) << length;
  }
  // A null path is no project either; a valid one afterwards works again.
  EXPECT_EQ(ProjectOpen(nullptr), 1);
  // This buffer serves a failing and then a succeeding lookup; the second shows that the rejected
  // paths left no lasting state.
  PathBuffer buffer;
  EXPECT_EQ(GetEciPath(buffer), 0);
  ProjectOpen(dir.Join("x.pro").c_str());
  EXPECT_EQ(GetEciPath(buffer), 1);
}

TEST(EciPath, LongestProjectPathThatFitsIsKept) {
  ScratchDir dir;
  const std::string sub = MakeDirOfLength(dir, 240);
  plchook_test::WriteWholeFile(sub + "\\a.ECI");
  // 255 - 240 - 1 gives 14 characters, so folder, separator and name make 255, and the terminator
  // fills the 256th byte.
  const std::string project = sub + "\\" + std::string(255 - sub.size() - 1, 'q');
  ASSERT_EQ(project.size(), 255u);
  ProjectOpen(project.c_str());
  PathBuffer buffer;
  EXPECT_EQ(GetEciPath(buffer), 1);
  // The result has 240 + 6 = 246 characters, so the length of the project path is the one limit
  // tested here.
  EXPECT_EQ(buffer.host(), sub + "\\a.ECI");
}

TEST(EciPath, ResultThatWouldNotFitIsNotReturned) {
  ScratchDir dir;
  const std::string sub = MakeDirOfLength(dir, 236);
  // sub + "\" + 22 characters = 259: a real file, but 259 characters do not fit 256 bytes.
  const std::string longName = std::string(18, 'n') + ".ECI";
  plchook_test::WriteWholeFile(sub + "\\" + longName);
  // The project path itself has 236 + 6 = 242 characters and is accepted, so the lookup can fail
  // only over the length of its result.
  ProjectOpen((sub + "\\p.pro").c_str());
  PathBuffer buffer;
  EXPECT_EQ(GetEciPath(buffer), 0);
  EXPECT_STREQ(buffer.host(), "");
  EXPECT_TRUE(buffer.canariesIntact());
}

TEST(EciPath, NullBufferIsRefused) { EXPECT_EQ(CallHook("HDllGetECIPath", nullptr), 0); }

struct CleanCase {
  const char* what;
  const char* path;  // relative to the scratch folder
  std::vector<const char*> files;
  std::vector<const char*> dirs;
  std::vector<const char*> remaining;  // files and folders, sorted
};

// An ECI file survives if its name begins with the path's stem, compared case-sensitively, or if
// its whole name equals the path's file name in any case. For LINE.ECI, Line.ECI stays by the
// second rule and LINE_3.ECI by the first, while Line_2.ECI meets neither and goes.
const CleanCase kCleanCases[] = {
    {"other stems go, the stem and its extensions stay",
     "Line.ECI",
     {"Line.ECI", "Line_2.ECI", "Old.ECI", "line3.eci"},
     {},
     {"Line.ECI", "Line_2.ECI"}},
    {"stem comparison is case-sensitive",
     "LINE.pro",
     {"Line.ECI", "LINE_2.ECI", "LINEx.eci"},
     {},
     {"LINE_2.ECI", "LINEx.eci"}},
    {"non-ECI files are never touched",
     "Line.pro",
     {"Old.txt", "Old.ECIX", "Old.ECI.bak", "Old.eci_", "Old.EC", "Old.ECI"},
     {},
     {"Old.EC", "Old.ECI.bak", "Old.ECIX", "Old.eci_", "Old.txt"}},
    {"directories named like ECI files are never removed",
     "Line.pro",
     {"Old.ECI"},
     {"Sub.ECI", "Sub2.eci"},
     {"Sub.ECI", "Sub2.eci"}},
    {"an empty stem keeps everything", "", {"A.ECI", "b.eci"}, {}, {"A.ECI", "b.eci"}},
    {"a stem longer than a name removes it",
     "LineLonger.pro",
     {"Line.ECI", "LineLongerX.ECI"},
     {},
     {"LineLongerX.ECI"}},
    {"the file the path names stays in whatever case it lies on disk; the rest go by the stem",
     "LINE.ECI",
     {"Line.ECI", "Line_2.ECI", "LINE_3.ECI", "lin.eci"},
     {},
     {"LINE_3.ECI", "Line.ECI"}},
    {"so does a file named by a path in lower case", "line.eci", {"LINE.ECI"}, {}, {"LINE.ECI"}},
    {"only the whole name counts, not a name it begins",
     "LINE.ECI",
     {"Line.ECI2.ECI", "Line.EC.ECI"},
     {},
     {}},
};

// Names beyond ASCII, spelt in code page 1252.
const CleanCase kCleanCases1252[] = {
    {"upper and lower case beyond ASCII are one name",
     "\xC4rger.ECI",  // Ärger
     {"\xE4rger.ECI", "\xE4rger_2.ECI"},
     {},
     {"\xE4rger.ECI"}},
    {"names only a linguistic comparison equates are different files",
     "Strasse.ECI",
     {"Strasse.ECI", "Stra\337e.ECI", "Str\255asse.ECI"},  // sharp s; soft hyphen
     {},
     {"Strasse.ECI"}},
};

// Each case gets its own folder, so files left by one row cannot affect the next. Both lists are
// sorted before the comparison, so the order within a row does not matter.
void ExpectCleanUp(const CleanCase& c) {
  ScratchDir dir;
  for (const char* f : c.files) dir.WriteFile(f, "eci");
  for (const char* d : c.dirs) dir.MakeDir(d);
  // An empty relative path is the folder itself, with its trailing backslash.
  const std::string path = *c.path ? dir.Join(c.path) : dir.path() + "\\";
  EXPECT_EQ(PostCompileEci(path), 0) << c.what;
  std::vector<std::string> expected(c.remaining.begin(), c.remaining.end());
  EXPECT_EQ(Sorted(dir.Names()), Sorted(expected)) << c.what;
}

TEST(PostCompileEci, RemovesOnlyStaleEciFiles) {
  for (const CleanCase& c : kCleanCases) ExpectCleanUp(c);
}

TEST(PostCompileEci, TheNamedFileIsFoundByThePlatformsRuleForNames) {
  // Under another code page the same bytes would spell other characters, and the expected case
  // pairs would not hold.
  if (::GetACP() != 1252) GTEST_SKIP() << "the names are spelt in code page 1252";
  for (const CleanCase& c : kCleanCases1252) ExpectCleanUp(c);
}

TEST(PostCompileEci, FailedDeletionIsIgnoredAndTheRestGoOn) {
  ScratchDir dir;
  for (const char* f : {"A.ECI", "B.ECI", "C.ECI", "Keep.ECI"}) dir.WriteFile(f);
  ::SetFileAttributesA(dir.Join("B.ECI").c_str(), FILE_ATTRIBUTE_READONLY);
  // Windows refuses to delete a read-only file, so B.ECI stays. A.ECI and C.ECI sort on either
  // side of it, so a search in name order still has a deletion to make after the failure.
  EXPECT_EQ(PostCompileEci(dir.Join("Keep.pro")), 0);
  EXPECT_EQ(Sorted(dir.Names()), Sorted({"B.ECI", "Keep.ECI"}));
}

TEST(PostCompileEci, PathsThatDoNotFitTouchNothing) {
  ScratchDir dir;
  dir.WriteFile("Old.ECI");
  // Too long as a whole: its stem could not be held, so nothing would survive by name.
  EXPECT_EQ(PostCompileEci(dir.path() + "\\" + std::string(300, 's') + ".pro"), 0);
  // Old.ECI does not begin with the long stem, so it would be gone if clean-up had run at all.
  EXPECT_TRUE(dir.Exists("Old.ECI"));
  EXPECT_EQ(CallHook("HDllPostCompileECI", 0, 0, nullptr), 0);

  // The folder fits, but the name of a stale file in it would not: it is skipped, not cut off.
  const std::string sub = MakeDirOfLength(dir, 236);
  const std::string longName = std::string(18, 'o') + ".ECI";  // 259 characters in all
  const std::string shortName = "o.ECI";
  for (const std::string& name : {longName, shortName}) {
    plchook_test::WriteWholeFile(sub + "\\" + name);
  }
  EXPECT_EQ(PostCompileEci(sub + "\\p.pro"), 0);
  // 259 characters and a terminator just fill MAX_PATH, so this call can still see the file, and
  // its survival is a real result.
  EXPECT_NE(::GetFileAttributesA((sub + "\\" + longName).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(::GetFileAttributesA((sub + "\\" + shortName).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(HandleCount, SeesADeliberatelyLeakedHandle) {
  // The leak check itself must be able to fail, or the checks below prove nothing.
  ScratchDir dir;
  // Without a match FindFirstFileA would return no handle, and nothing would leak.
  dir.WriteFile("a.ECI");
  std::vector<HANDLE> leaked;
  // Passes only if the statement raises exactly one non-fatal failure containing the given text.
  EXPECT_NONFATAL_FAILURE(
      plchook_test::ExpectNoHandleLeak(
          [&] {
            WIN32_FIND_DATAA found;
            leaked.push_back(::FindFirstFileA(dir.Join("*.ECI").c_str(), &found));
          },
          5),
      "handles leaked");
  for (HANDLE h : leaked) ::FindClose(h);
}

TEST(HandleCount, ProjectFileHooksCloseEverySearch) {
  ScratchDir dir;
  for (const char* f : {"Line.ECI", "Line_2.ECI", "Other.txt"}) dir.WriteFile(f);
  // Matches the ECI pattern but is a directory, so the search also goes through the case where an
  // entry is skipped.
  dir.MakeDir("Sub.ECI");
  ScratchDir empty;
  const std::string project = dir.Join("Line.pro");
  const std::string emptyProject = empty.Join("none.pro");
  plchook_test::ExpectNoHandleLeak([&] {
    PathBuffer buffer;
    ProjectOpen(project.c_str());
    GetEciPath(buffer);       // found
    PostCompileEci(project);  // searched to the end, nothing deleted
    ProjectOpen(emptyProject.c_str());
    GetEciPath(buffer);  // no match
    PostCompileEci(emptyProject);
  });
  // Both ECI files begin with the stem, so the hooks change nothing on disk and the lambda meets
  // the same files however often it runs.
  EXPECT_TRUE(dir.Exists("Line_2.ECI"));
}

}  // namespace
