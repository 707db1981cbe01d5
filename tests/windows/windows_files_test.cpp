// The lint's Windows files on real ones: which sources are mapped, where a folder really is.
#include "windows_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "support/scratch_dir.h"
#include "win32_handles.h"

namespace {

using plchook::windows_files::MapsFileOn;
using plchook::windows_files::WidePath;
using plchook::windows_files::WindowsFiles;
using plchook_test::ScratchDir;

plchook::FileHandle OpenToRead(const std::string& path) {
  return plchook::FileHandle(::CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
}

std::string AsciiUpper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// A page of a mapping that cannot be read in ends the process: only a disk file of a local fixed
// drive is mapped; what the system cannot place (a device, a pipe) is read as it comes.
TEST(MapsFileOn, OnlyAFileOfALocalFixedDrive) {
  ScratchDir dir;
  dir.WriteFile("a.st", "{MIN=0 MAX=9}\n");
  const plchook::FileHandle local = OpenToRead(dir.Join("a.st"));
  const plchook::FileHandle device = OpenToRead("NUL");
  HANDLE reader = nullptr, writer = nullptr;
  ASSERT_TRUE(::CreatePipe(&reader, &writer, nullptr, 0));
  const plchook::FileHandle pipeReader(reader), pipeWriter(writer);
  ASSERT_TRUE(local && device);
  struct Case {
    const char* what;
    HANDLE file;
    bool mapped;
  };
  const Case cases[] = {
      {"a file of the temporary folder's drive", local.get(), true},
      {"the NUL device", device.get(), false},
      {"a pipe", pipeReader.get(), false},
      {"no handle", INVALID_HANDLE_VALUE, false},
  };
  for (const Case& c : cases) EXPECT_EQ(MapsFileOn(c.file), c.mapped) << c.what;
}

// Links lead inside the folders given or not by these: one form however a folder is named, its
// folders below it.
TEST(RealFolder, OneFormForEveryNameOfAFolder) {
  ScratchDir dir;
  dir.MakeDir("Sub");
  WindowsFiles files;
  const std::string real = files.RealFolder(dir.path());
  ASSERT_FALSE(real.empty());
  EXPECT_EQ(real, AsciiUpper(files.Absolute(dir.path())));
  EXPECT_EQ(files.RealFolder(AsciiUpper(dir.path())), real);
  EXPECT_EQ(files.RealFolder(dir.Join("sub\\..\\Sub\\")), real + "\\SUB");
  EXPECT_EQ(files.RealFolder(dir.Join("missing")), "");
}

}  // namespace
