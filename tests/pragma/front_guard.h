// Bytes placed right after a no-access page: a read of the byte before the first faults, in every
// build. The scanners look back at the byte before a position (a lead byte?), never before the
// text.
#ifndef PLCHOOK_TESTS_PRAGMA_FRONT_GUARD_H
#define PLCHOOK_TESTS_PRAGMA_FRONT_GUARD_H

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

class FrontGuardedBytes {
 public:
  explicit FrontGuardedBytes(std::string_view bytes) {
#ifdef _WIN32
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    page_ = info.dwPageSize;
#else
    page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
#endif
    mapped_ = page_ * (2 + bytes.size() / page_);
#ifdef _WIN32
    base_ = static_cast<char*>(
        ::VirtualAlloc(nullptr, mapped_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    if (base_ == nullptr || !::VirtualProtect(base_, page_, PAGE_NOACCESS, &old)) {
      throw std::runtime_error("cannot set up a guard page");
    }
#else
    void* mapped =
        ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::runtime_error("cannot set up a guard page");
    base_ = static_cast<char*>(mapped);
    if (::mprotect(base_, page_, PROT_NONE) != 0) {
      throw std::runtime_error("cannot set up a guard page");
    }
#endif
    if (!bytes.empty()) std::memcpy(base_ + page_, bytes.data(), bytes.size());
    view_ = std::string_view(base_ + page_, bytes.size());
  }
  FrontGuardedBytes(const FrontGuardedBytes&) = delete;
  FrontGuardedBytes& operator=(const FrontGuardedBytes&) = delete;
  ~FrontGuardedBytes() {
#ifdef _WIN32
    ::VirtualFree(base_, 0, MEM_RELEASE);
#else
    ::munmap(base_, mapped_);
#endif
  }

  std::string_view view() const { return view_; }

 private:
  std::size_t page_ = 0;
  std::size_t mapped_ = 0;
  char* base_ = nullptr;
  std::string_view view_;
};

}  // namespace plchook_test

#endif
