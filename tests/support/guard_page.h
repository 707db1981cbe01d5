#ifndef PLCHOOK_TESTS_GUARD_PAGE_H
#define PLCHOOK_TESTS_GUARD_PAGE_H

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace plchook_test {

// Bytes placed so that the last one is followed at once by a no-access page: a read or write one
// byte past them faults in every build, with or without a sanitizer. Not copyable; the pages go
// with it. With `nulTerminated` a NUL follows the bytes and is the last readable byte, for hooks
// that take a C string.
class GuardedBytes {
 public:
  explicit GuardedBytes(std::string_view bytes, bool nulTerminated = false)
      : size_(bytes.size() + (nulTerminated ? 1 : 0)) {
    const std::size_t page = PageSize();
    const std::size_t dataPages = (size_ + page - 1) / page + (size_ == 0 ? 1 : 0);
    mapped_ = (dataPages + 1) * page;
#ifdef _WIN32
    base_ = static_cast<char*>(
        ::VirtualAlloc(nullptr, mapped_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    if (base_ == nullptr ||
        !::VirtualProtect(base_ + dataPages * page, page, PAGE_NOACCESS, &old)) {
      throw std::runtime_error("cannot set up a guard page");
    }
#else
    void* mapped =
        ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::runtime_error("cannot set up a guard page");
    base_ = static_cast<char*>(mapped);
    if (::mprotect(base_ + dataPages * page, page, PROT_NONE) != 0) {
      throw std::runtime_error("cannot set up a guard page");
    }
#endif
    data_ = base_ + dataPages * page - size_;
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
    if (nulTerminated) data_[bytes.size()] = '\0';
  }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  ~GuardedBytes() {
#ifdef _WIN32
    ::VirtualFree(base_, 0, MEM_RELEASE);
#else
    ::munmap(base_, mapped_);
#endif
  }

  char* data() const { return data_; }
  const char* c_str() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  static std::size_t PageSize() {
#ifdef _WIN32
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
#endif
  }

  std::size_t size_;
  std::size_t mapped_ = 0;
  char* base_ = nullptr;
  char* data_ = nullptr;
};

}  // namespace plchook_test

#endif
