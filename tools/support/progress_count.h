#ifndef PLCHOOK_SUPPORT_PROGRESS_COUNT_H
#define PLCHOOK_SUPPORT_PROGRESS_COUNT_H

// A count in named shared memory: a process moving on adds to it, and the one that watches it
// ends a process whose count stands still too long. A limit on the time between two steps, not on
// the whole run, so no verdict depends on how fast the machine is.
#include <windows.h>

#include <string>

#include "win32_handles.h"

namespace plchook {

class ProgressCount {
 public:
  // The count named so, made by the watcher; `create` false opens the watcher's.
  ProgressCount(const std::wstring& name, bool create) {
    mapping_.reset(create ? ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                 sizeof(LONG), name.c_str())
                          : ::OpenFileMappingW(FILE_MAP_WRITE, FALSE, name.c_str()));
    if (mapping_) {
      view_.reset(::MapViewOfFile(mapping_.get(), create ? FILE_MAP_ALL_ACCESS : FILE_MAP_WRITE, 0,
                                  0, sizeof(LONG)));
    }
  }
  ProgressCount() = default;

  bool ready() const { return static_cast<bool>(view_); }
  void Step() const {
    if (view_) ::InterlockedIncrement(Count());
  }
  LONG Read() const { return view_ ? *Count() : 0; }

 private:
  volatile LONG* Count() const { return static_cast<volatile LONG*>(view_.get()); }
  KernelHandle mapping_;
  MappedView view_;
};

// Waits for `process` to end while it makes progress; ends it (with `exitCode`) once its count
// has stood still for `limitMs`. True when it had to. Looked at every `pollMs`, from the last
// change seen, so a watcher that was itself kept from running sees the progress made meanwhile
// before it judges.
inline bool WatchProgress(HANDLE process, const ProgressCount& count, DWORD limitMs, DWORD pollMs,
                          UINT exitCode) {
  LONG seen = count.Read();
  DWORD lastProgress = ::GetTickCount();
  while (::WaitForSingleObject(process, pollMs) == WAIT_TIMEOUT) {
    const LONG now = count.Read();
    const DWORD tick = ::GetTickCount();
    if (now != seen) {
      seen = now;
      lastProgress = tick;
    } else if (tick - lastProgress >= limitMs) {
      ::TerminateProcess(process, exitCode);
      ::WaitForSingleObject(process, INFINITE);
      return true;
    }
  }
  return false;
}

}  // namespace plchook

#endif
