#include "shared/fault_watch.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "check.h"

namespace plchook::conform {

namespace {

std::vector<WatchedMemory*> gWatched;
// The hook being called, null between calls.
const char* volatile gCallingHook = nullptr;
// Every place the DLL was loaded at: a thread left behind by one load may fault at that load's
// addresses after the next has mapped the DLL elsewhere. Written on the checks' thread only.
struct ImageRange {
  volatile uintptr_t begin, end;
};
constexpr std::size_t kImageRanges = 64;
ImageRange gImageRanges[kImageRanges] = {};
volatile std::size_t gImageRangeCount = 0;
// From the start of the first FreeLibrary: its threads may run on before it returns.
volatile bool gUnloaded = false;

std::string Placed(const std::string& text, uintptr_t offset) {
  const std::size_t at = text.find("%lu");
  return at == std::string::npos
             ? text
             : text.substr(0, at) + std::to_string(offset) + text.substr(at + 3);
}

// First in line, before any handler of the system's or the DLL's can swallow the fault.
LONG CALLBACK OnFault(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const bool write = record->ExceptionInformation[0] == 1;
  const uintptr_t at = record->ExceptionInformation[1];
  // Inside a mapped image an address does not fault: one inside the range faults because the
  // image was gone at that moment, even if the next load has mapped it again since.
  const std::size_t ranges = gImageRangeCount;
  for (std::size_t r = 0; gUnloaded && r < ranges; ++r) {
    if (at >= gImageRanges[r].begin && at < gImageRanges[r].end) {
      CrashWithCause(record->ExceptionCode, record->ExceptionAddress,
                     "code of the unloaded DLL ran after FreeLibrary: a thread, timer or hook "
                     "left behind");
    }
  }
  const char* hook = gCallingHook;
  if (hook == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  for (const WatchedMemory* region : gWatched) {
    if (at < region->begin || at >= region->end) continue;
    const std::string& text = write ? region->onWrite : region->onRead;
    if (text.empty()) continue;
    CrashWithCause(record->ExceptionCode, record->ExceptionAddress,
                   std::string(hook) + " " + Placed(text, at - region->origin));
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

// The checks run on one thread, and the handler goes with the process.
bool gHandlerInstalled = false;

void InstallFaultHandler() {
  if (!gHandlerInstalled) gHandlerInstalled = ::AddVectoredExceptionHandler(1, OnFault) != nullptr;
}

}  // namespace

WatchedMemory::WatchedMemory(const void* first, std::size_t size, const void* from,
                             std::string write, std::string read)
    : begin(reinterpret_cast<uintptr_t>(first)),
      end(begin + size),
      origin(reinterpret_cast<uintptr_t>(from)),
      onWrite(std::move(write)),
      onRead(std::move(read)) {
  InstallFaultHandler();
  gWatched.push_back(this);
}

WatchedMemory::~WatchedMemory() {
  gWatched.erase(std::remove(gWatched.begin(), gWatched.end(), this), gWatched.end());
}

void Loaded(HMODULE module) {
  InstallFaultHandler();
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const uintptr_t begin = reinterpret_cast<uintptr_t>(base);
  const uintptr_t end = begin + nt->OptionalHeader.SizeOfImage;
  const std::size_t count = gImageRangeCount;
  for (std::size_t r = 0; r < count; ++r) {
    if (gImageRanges[r].begin == begin && gImageRanges[r].end == end) return;
  }
  // Past the table's room the last entry follows the newest place.
  const std::size_t slot = count < kImageRanges ? count : kImageRanges - 1;
  gImageRanges[slot].end = 0;
  gImageRanges[slot].begin = begin;
  gImageRanges[slot].end = end;
  if (count < kImageRanges) gImageRangeCount = count + 1;
}

void Unloading() { gUnloaded = true; }

const char* HookBeingCalled() { return gCallingHook; }

CallingHook::CallingHook(const char* function) { gCallingHook = function; }

CallingHook::~CallingHook() { gCallingHook = nullptr; }

}  // namespace plchook::conform
