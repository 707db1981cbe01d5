#include "replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace plchook::lint_program {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The file a link at `path` leads to, or `path` itself when it is none or leads nowhere.
std::string Followed(const std::string& path) {
  struct stat s;
  if (::lstat(path.c_str(), &s) != 0 || !S_ISLNK(s.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string followed = real;
  std::free(real);
  return followed;
}

// A name beside `path` that no other run, and no other file of this one, takes.
std::string TemporaryBeside(const std::string& path) {
  static std::atomic<unsigned> made{0};
  return path + ".plchook-" + std::to_string(::getpid()) + "-" + std::to_string(made++) + ".tmp";
}

}  // namespace

ReplacingFile::ReplacingFile(std::string path) : path_(Followed(path)) {}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool ReplacingFile::Open(std::string& reason) {
  struct stat s;
  const bool exists = ::stat(path_.c_str(), &s) == 0;
  if (exists && !S_ISREG(s.st_mode)) {
    if (S_ISDIR(s.st_mode)) {
      reason = "it is a directory";
      return false;
    }
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  } else {
    const std::string temporary = TemporaryBeside(path_);
    fd_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_ = temporary;
      // The file it replaces keeps its permissions.
      if (exists) ::fchmod(fd_, s.st_mode & 07777);
    }
  }
  if (fd_ < 0) {
    reason = std::strerror(errno);
    return false;
  }
  return true;
}

bool ReplacingFile::Write(std::string_view bytes, std::string& reason) {
  if (failed_) return false;
  if ((fd_ < 0 && !Open(reason)) || !WriteAll(fd_, bytes)) {
    if (reason.empty()) reason = std::strerror(errno);
    failed_ = true;
    return false;
  }
  return true;
}

bool ReplacingFile::Commit(std::string& reason) {
  if (fd_ < 0 && !Write({}, reason)) return false;  // an empty file is made all the same
  if (failed_) return false;
  // A full disk or a failing device may say so only when the bytes are flushed or the file closed.
  const bool flushed = temporary_.empty() || ::fsync(fd_) == 0;
  const int flushError = errno;
  const bool closed = ::close(fd_) == 0;
  const int closeError = errno;
  fd_ = -1;
  if (!flushed || !closed) {
    reason = std::strerror(!flushed ? flushError : closeError);
    failed_ = true;
    return false;
  }
  if (temporary_.empty()) return true;
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    reason = std::strerror(errno);
    failed_ = true;
    return false;  // the destructor takes the new file away
  }
  temporary_.clear();
  return true;
}

bool CanReplace(const std::string& path, std::string& reason) {
  const std::string target = Followed(path);
  struct stat s;
  if (::stat(target.c_str(), &s) == 0 && !S_ISREG(s.st_mode)) {
    if (S_ISDIR(s.st_mode)) {
      reason = "it is a directory";
      return false;
    }
    // Opening a pipe for writing waits for its reader: its kind is enough.
    if (S_ISFIFO(s.st_mode) || ::access(target.c_str(), W_OK) == 0) return true;
    reason = std::strerror(errno);
    return false;
  }
  const std::string temporary = TemporaryBeside(target);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(temporary.c_str());
  return true;
}

}  // namespace plchook::lint_program
