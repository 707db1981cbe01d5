// The fault handler that names what a crash was: a hook's access to memory a check watches, or
// code of an unloaded DLL that ran.
#ifndef PLCHOOK_CONFORM_SHARED_FAULT_WATCH_H
#define PLCHOOK_CONFORM_SHARED_FAULT_WATCH_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace plchook::conform {

// While it lives, an access violation inside [begin, begin + size) during a hook call (a
// CallingHook alive) ends the check as a crash with a cause: the hook's name and `onWrite` or
// `onRead`, in which "%lu" is replaced by how many bytes the address lies past `origin`. An empty
// text leaves that access to the ordinary crash report.
class WatchedMemory {
 public:
  WatchedMemory(const void* begin, std::size_t size, const void* origin, std::string onWrite,
                std::string onRead);
  WatchedMemory(const WatchedMemory&) = delete;
  WatchedMemory& operator=(const WatchedMemory&) = delete;
  ~WatchedMemory();

  uintptr_t begin, end, origin;
  std::string onWrite, onRead;
};

// The hook being called now, null between calls; for a watcher on another thread.
const char* HookBeingCalled();

// While it lives, the hook `function` (a name that outlives it) is being called on this thread.
class CallingHook {
 public:
  explicit CallingHook(const char* function);
  CallingHook(const CallingHook&) = delete;
  CallingHook& operator=(const CallingHook&) = delete;
  ~CallingHook();
};

// The range of a loaded DLL, and when it is about to be unloaded: from the first `Unloading` on,
// a fault at an address inside any range the DLL was loaded at, on any thread, ends the check as
// code of the unloaded DLL that ran (inside a mapped image an address does not fault).
void Loaded(HMODULE module);
void Unloading();

}  // namespace plchook::conform

#endif
