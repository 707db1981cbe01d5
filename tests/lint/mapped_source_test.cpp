// A mapped source that another process cuts short while it is linted: the lint reads zeros where
// the file's pages went and reports the source as cut short, instead of ending with SIGBUS.
#include "mapped_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

class ScratchFile {
 public:
  explicit ScratchFile(std::size_t size) {
    char name[] = "/tmp/plchook-mapped-XXXXXX";
    fd_ = ::mkstemp(name);
    path_ = name;
    const std::string bytes(size, 'x');
    EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(size));
  }
  ~ScratchFile() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::string path_;
};

constexpr std::size_t kSize = 3 << 20;

TEST(MappedSource, CutShortWhileReadIsReportedNotACrash) {
  plchook::lint::InstallMappedSourceHandler();
  const struct {
    const char* what;
    off_t cutTo;  // -1: left whole
  } cases[] = {
      {"left whole", -1},
      {"cut to nothing", 0},
      {"cut in the middle of a page", (1 << 20) + 100},
  };
  for (const auto& c : cases) {
    ScratchFile file(kSize);
    plchook::lint::SourceText text;
    ASSERT_TRUE(plchook::lint::MapSource(file.fd(), kSize, text)) << c.what;
    if (c.cutTo >= 0) ASSERT_EQ(::ftruncate(file.fd(), c.cutTo), 0) << c.what;
    const std::string_view bytes = text.View();
    ASSERT_EQ(bytes.size(), kSize) << c.what;
    std::size_t xs = 0;
    for (char b : bytes) xs += b == 'x';  // every page is touched
    if (c.cutTo < 0) {
      EXPECT_EQ(xs, kSize) << c.what;
      EXPECT_TRUE(text.Release()) << c.what;
    } else {
      EXPECT_LE(xs, kSize - 1) << c.what;
      EXPECT_FALSE(text.Release()) << c.what;
    }
  }
}

// A large source's stretches are scanned on other threads: a fault there is the mapping's too.
TEST(MappedSource, CutShortWhileOtherThreadsReadIt) {
  plchook::lint::InstallMappedSourceHandler();
  ScratchFile file(kSize);
  plchook::lint::SourceText text;
  ASSERT_TRUE(plchook::lint::MapSource(file.fd(), kSize, text));
  ASSERT_EQ(::ftruncate(file.fd(), 1 << 20), 0);
  const std::string_view bytes = text.View();
  std::size_t xs[4] = {};
  std::vector<std::thread> readers;
  for (std::size_t t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      for (std::size_t i = t * kSize / 4; i < (t + 1) * kSize / 4; ++i) xs[t] += bytes[i] == 'x';
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(xs[0] + xs[1] + xs[2] + xs[3], std::size_t{1} << 20);
  EXPECT_FALSE(text.Release());
  // The slot is free again, and the next mapping starts intact.
  ScratchFile whole(kSize);
  ASSERT_TRUE(plchook::lint::MapSource(whole.fd(), kSize, text));
  EXPECT_TRUE(text.Release());
}

// A fault outside any mapped source still ends the program as it would.
TEST(MappedSourceDeathTest, OtherBusErrorsStayFatal) {
  plchook::lint::InstallMappedSourceHandler();
  EXPECT_DEATH(::raise(SIGBUS), "");
}

}  // namespace

// A huge file is mapped, not made resident: its first bytes are judged before the rest is read
// (a sparse file of 256 MiB, almost none of it in memory after the mapping).
TEST(MappedSource, HugeFileIsNotMadeResidentAtOnce) {
  ScratchFile file(0);
  constexpr std::size_t kHuge = std::size_t{256} << 20;
  ASSERT_EQ(::ftruncate(file.fd(), static_cast<off_t>(kHuge)), 0);
  plchook::lint::SourceText text;
  ASSERT_TRUE(plchook::lint::MapSource(file.fd(), kHuge, text));
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((kHuge + page - 1) / page);
  ASSERT_EQ(::mincore(const_cast<char*>(text.View().data()), kHuge, resident.data()), 0);
  std::size_t in = 0;
  for (unsigned char r : resident) in += r & 1;
  EXPECT_LT(in, resident.size() / 100) << in << " of " << resident.size() << " pages resident";
  EXPECT_TRUE(text.Release());
}
