// plchook-lint's system on Linux and other POSIX systems: file descriptors, stat and mmap.
#include <dirent.h>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#include <pthread.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "mapped_source.h"
#include "platform.h"
#include "replacing_file.h"

namespace plchook::lint_program {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// What tells one real file or folder from every other.
std::string IdentityOf(const struct stat& s) {
  return std::to_string(s.st_dev) + ":" + std::to_string(s.st_ino);
}

class PosixFiles final : public lint::SourceFiles {
 public:
  bool IsDirectory(const std::string& path) override {
    struct stat s;
    return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
  }

  bool List(const std::string& folder, lint::FolderListing& listing, std::string& reason) override {
    DIR* const dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
      reason = std::strerror(errno);
      return false;
    }
    struct stat self;
    if (::fstat(::dirfd(dir), &self) == 0) {
      listing.identity = IdentityOf(self);
    }
    // Each entry's kind as the folder gives it: a stat of its own only for a link (what it leads
    // to) or where the file system does not say. A stat an entry is most of a large folder's time.
    int error = 0;
    for (;;) {
      errno = 0;
      const dirent* const entry = ::readdir(dir);
      if (entry == nullptr) {
        error = errno;
        break;
      }
      const std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
      unsigned char type = entry->d_type;
      if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat s;
        if (::fstatat(::dirfd(dir), entry->d_name, &s, 0) != 0) {
          if (errno != ENOENT) {
            listing.unknown.emplace_back(name, std::strerror(errno));
            continue;
          }
          type = DT_REG;  // a link that leads nowhere: reading says so, if it is a source
        } else {
          if (S_ISDIR(s.st_mode) && entry->d_type == DT_LNK)
            listing.linkedFolders.emplace_back(name);
          type = S_ISDIR(s.st_mode) ? DT_DIR : S_ISREG(s.st_mode) ? DT_REG : DT_FIFO;
        }
      }
      (type == DT_DIR   ? listing.folders
       : type == DT_REG ? listing.files
                        : listing.others)
          .emplace_back(name);
    }
    ::closedir(dir);
    if (error != 0) reason = std::strerror(error);
    return error == 0;
  }

  std::string Identity(const std::string& path) override {
    struct stat s;
    if (path == "-") return ::fstat(STDIN_FILENO, &s) == 0 ? IdentityOf(s) : std::string();
    return ::stat(path.c_str(), &s) == 0 ? IdentityOf(s) : std::string();
  }

  bool Read(const std::string& path, lint::SourceText& content, std::string& reason) override {
    if (path == "-") return ReadStream(STDIN_FILENO, content.Buffer(), reason);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      // Worded as plchook-host words it, so that both report the same.
      reason = errno == ENOENT ? "no such file" : std::strerror(errno);
      return false;
    }
    struct stat s;
    bool ok = ::fstat(fd, &s) == 0;
    if (ok && S_ISDIR(s.st_mode)) {
      reason = "it is a directory";
      ok = false;
    } else if (!ok) {
      reason = std::strerror(errno);
    } else if (!S_ISREG(s.st_mode)) {
      // Named as a path of its own: a pipe, say, read as it comes.
      ok = ReadStream(fd, content.Buffer(), reason);
    } else {
      ok = ReadRegular(fd, static_cast<std::size_t>(s.st_size), content, reason);
    }
    ::close(fd);
    return ok;
  }

  // Through the real path of its folder, so that a folder reached by a link, or named from a
  // current folder that is one, is one place.
  std::string Absolute(const std::string& path) override {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto found = realFolders_.find(folder);
    if (found == realFolders_.end()) {
      std::string real;
      if (char* resolved = ::realpath(folder.c_str(), nullptr)) {
        real = resolved;
        std::free(resolved);
      } else if (folder[0] == '/') {
        real = folder;  // not there: as named
      } else {
        std::error_code error;
        real = std::filesystem::current_path(error).string() + "/" + folder;
      }
      found = realFolders_.emplace(folder, real).first;
    }
    return found->second + "/" + name;
  }

  bool Write(const std::string& path, std::string_view bytes, std::string& reason) override {
    ReplacingFile file(path);
    return file.Write(bytes, reason) && file.Commit(reason);
  }

  bool CanWrite(const std::string& path, std::string& reason) override {
    return CanReplace(path, reason);
  }

 private:
  std::map<std::string, std::string> realFolders_;  // as named: real path

  // Large files are mapped, whole and at once; small ones read into the worker's buffer, which
  // costs less than a mapping and its unmapping.
  static bool ReadRegular(int fd, std::size_t size, lint::SourceText& content,
                          std::string& reason) {
    constexpr std::size_t kMapFrom = 1 << 20;
    if (size >= kMapFrom && lint::MapSource(fd, size, content)) return true;
    char* room = content.Reserve(size + 1);
    std::size_t got = 0;
    // A byte more than its size is asked for: a regular file's read that gives less than asked
    // is at its end, so most files take one read.
    while (got <= size) {
      const ssize_t n = ::read(fd, room + got, size + 1 - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        reason = std::strerror(errno);
        return false;
      }
      got += static_cast<std::size_t>(n);
      if (n == 0 || got <= size) break;  // at its end, shorter than it was or not
    }
    if (got <= size) {
      content.Fill(got);
      return true;
    }
    // Grown since it was measured: the rest as it comes.
    std::string whole(room, got);
    std::string& buffer = content.Buffer();
    buffer.swap(whole);
    return ReadStream(fd, buffer, reason);
  }

  static bool ReadStream(int fd, std::string& content, std::string& reason) {
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        reason = std::strerror(errno);
        return false;
      }
      if (n == 0) return true;
      content.append(buffer, static_cast<std::size_t>(n));
      // A NUL ends the text a stream may hold (a device such as /dev/zero never ends): what was
      // read says so. UTF-16, which its byte order mark announces, holds NULs.
      const std::size_t from = content.size() - static_cast<std::size_t>(n);
      const bool utf16 = content.size() >= 2 && ((content[0] == '\xFF' && content[1] == '\xFE') ||
                                                 (content[0] == '\xFE' && content[1] == '\xFF'));
      if (!utf16 && content.find('\0', from) != std::string::npos) return true;
    }
  }
};

}  // namespace

void PreparePlatform() {
  // A standard descriptor left closed would be the next file opened (the report, say), and the
  // lint's own messages would land in it: each is made valid first.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) std::_Exit(2);
  }
#ifdef __GLIBC__
  // A thread's own malloc arena reserves 64 MiB of address space: bounded, so that the lint needs
  // little more with many processors than with one (and a limit of virtual memory holds).
  ::mallopt(M_ARENA_MAX, 2);
  // So does each thread's stack (8 MiB by default); the lint's threads scan in loops, not deep
  // recursion, and 1 MiB leaves them ample room.
  pthread_attr_t attributes;
  if (::pthread_getattr_default_np(&attributes) == 0) {
    ::pthread_attr_setstacksize(&attributes, std::size_t{1} << 20);
    ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
  }
#endif
  lint::InstallMappedSourceHandler();
}

lint::SourceFiles& Files() {
  static PosixFiles files;
  return files;
}

bool WriteStandardOutput(std::string_view bytes, std::string& reason) {
  if (WriteAll(STDOUT_FILENO, bytes)) return true;
  reason = std::strerror(errno);
  return false;
}

void WriteStandardError(std::string_view line) {
  std::string text(line);
  text += '\n';
  WriteAll(STDERR_FILENO, text);
}

}  // namespace plchook::lint_program

int main(int argc, char** argv) {
  plchook::lint_program::PreparePlatform();
  return plchook::lint_program::Main(std::vector<std::string>(argv + 1, argv + argc));
}
