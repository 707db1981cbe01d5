#ifndef PLCHOOK_COMMON_WIN32_HANDLES_H
#define PLCHOOK_COMMON_WIN32_HANDLES_H

#include <windows.h>

#include <utility>

namespace plchook {

// Owns one Win32 resource and releases it when it goes out of scope, on every path. Each kind has
// its own empty value: a find handle and a file handle are "empty" when INVALID_HANDLE_VALUE, a
// module when null.
template <class Traits>
class UniqueResource {
 public:
  using Type = typename Traits::Type;

  UniqueResource() noexcept = default;
  explicit UniqueResource(Type value) noexcept : value_(value) {}
  UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  ~UniqueResource() { reset(); }

  Type get() const noexcept { return value_; }
  explicit operator bool() const noexcept { return value_ != Traits::Empty(); }

  void reset(Type value = Traits::Empty()) noexcept {
    Type old = std::exchange(value_, value);
    if (old != Traits::Empty()) Traits::Close(old);
  }
  Type release() noexcept { return std::exchange(value_, Traits::Empty()); }

 private:
  Type value_ = Traits::Empty();
};

struct FindHandleTraits {
  using Type = HANDLE;
  static Type Empty() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) noexcept { ::FindClose(h); }
};

struct FileHandleTraits {
  using Type = HANDLE;
  static Type Empty() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) noexcept { ::CloseHandle(h); }
};

struct KernelHandleTraits {
  using Type = HANDLE;
  static Type Empty() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::CloseHandle(h); }
};

struct ModuleTraits {
  using Type = HMODULE;
  static Type Empty() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::FreeLibrary(h); }
};

struct MappedViewTraits {
  using Type = void*;
  static Type Empty() noexcept { return nullptr; }
  static void Close(Type view) noexcept { ::UnmapViewOfFile(view); }
};

using FindHandle = UniqueResource<FindHandleTraits>;
using FileHandle = UniqueResource<FileHandleTraits>;
using Module = UniqueResource<ModuleTraits>;
// Events, threads, processes, mappings: what CreateEvent and the like return, null when empty.
using KernelHandle = UniqueResource<KernelHandleTraits>;
// What MapViewOfFile returns.
using MappedView = UniqueResource<MappedViewTraits>;

// A started process: both handles CreateProcess returns, closed together.
class Process {
 public:
  Process() noexcept = default;
  explicit Process(const PROCESS_INFORMATION& info) noexcept
      : process_(info.hProcess), thread_(info.hThread) {}
  HANDLE process() const noexcept { return process_.get(); }
  HANDLE thread() const noexcept { return thread_.get(); }
  explicit operator bool() const noexcept { return static_cast<bool>(process_); }

 private:
  KernelHandle process_;
  KernelHandle thread_;
};

}  // namespace plchook

#endif
