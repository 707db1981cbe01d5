#ifndef PLCHOOK_SUPPORT_GUARD_PAGE_H
#define PLCHOOK_SUPPORT_GUARD_PAGE_H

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

namespace plchook {

// At least `capacity` bytes followed at once by a no-access page: a read or write one byte past
// them faults in every build, with or without a sanitizer. Not copyable; the pages go with it.
class GuardedPages {
 public:
  explicit GuardedPages(std::size_t capacity) {
    const std::size_t page = PageSize();
    dataBytes_ = (capacity + page - 1) / page * page;
    if (dataBytes_ == 0) dataBytes_ = page;
    const std::size_t mapped = dataBytes_ + page;
#ifdef _WIN32
    base_ = static_cast<char*>(
        ::VirtualAlloc(nullptr, mapped, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    if (base_ == nullptr || !::VirtualProtect(base_ + dataBytes_, page, PAGE_NOACCESS, &old)) {
      throw std::runtime_error("cannot set up a guard page");
    }
#else
    void* pages =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::runtime_error("cannot set up a guard page");
    base_ = static_cast<char*>(pages);
    if (::mprotect(base_ + dataBytes_, page, PROT_NONE) != 0) {
      throw std::runtime_error("cannot set up a guard page");
    }
#endif
  }
  GuardedPages(const GuardedPages&) = delete;
  GuardedPages& operator=(const GuardedPages&) = delete;
  ~GuardedPages() {
#ifdef _WIN32
    ::VirtualFree(base_, 0, MEM_RELEASE);
#else
    ::munmap(base_, dataBytes_ + PageSize());
#endif
  }

  // `size` bytes ending at the no-access page.
  char* Tail(std::size_t size) const { return base_ + dataBytes_ - size; }
  // The no-access page, of PageSize() bytes.
  char* Guard() const { return base_ + dataBytes_; }
  std::size_t capacity() const { return dataBytes_; }
  // Read-only bytes fault on a write as well.
  void SetReadOnly(bool readOnly) {
#ifdef _WIN32
    DWORD old = 0;
    ::VirtualProtect(base_, dataBytes_, readOnly ? PAGE_READONLY : PAGE_READWRITE, &old);
#else
    ::mprotect(base_, dataBytes_, readOnly ? PROT_READ : PROT_READ | PROT_WRITE);
#endif
  }

  static std::size_t PageSize() {
#ifdef _WIN32
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
#endif
  }

 private:
  char* base_ = nullptr;
  std::size_t dataBytes_ = 0;
};

}  // namespace plchook

namespace plchook_test {

// Bytes placed so that the last one is followed at once by a no-access page. With
// `nulTerminated` a NUL follows the bytes and is the last readable byte, for hooks that take a C
// string.
class GuardedBytes {
 public:
  explicit GuardedBytes(std::string_view bytes, bool nulTerminated = false)
      : size_(bytes.size() + (nulTerminated ? 1 : 0)), pages_(size_), data_(pages_.Tail(size_)) {
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
    if (nulTerminated) data_[bytes.size()] = '\0';
  }

  char* data() const { return data_; }
  const char* c_str() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_;
  plchook::GuardedPages pages_;
  char* data_;
};

}  // namespace plchook_test

#endif
