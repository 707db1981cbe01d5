#include "mapped_source.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace plchook::lint {
namespace {

// The sources mapped now, for the handler, which may run on any thread: the threads that scan a
// source's stretches read the mapping of the one that mapped it. A slot is free while its base
// is null; its size is set before its base, and read after.
struct Mapping {
  std::atomic<const char*> base{nullptr};
  std::atomic<std::size_t> size{0};
  std::atomic<bool> lost{false};
};
// One a thread at most, and a run has at most this many.
Mapping gMappings[1024];
static_assert(std::atomic<const char*>::is_always_lock_free &&
                  std::atomic<std::size_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the handler reads them");
std::uintptr_t gPage = 4096;

void OnBusError(int signal, siginfo_t* info, void*) {
  const char* at = static_cast<const char*>(info->si_addr);
  for (Mapping& m : gMappings) {
    const char* base = m.base.load(std::memory_order_acquire);
    const std::size_t size = m.size.load(std::memory_order_relaxed);
    if (base == nullptr || at < base || at >= base + size) continue;
    char* from = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(at) & ~(gPage - 1));
    const std::size_t length = static_cast<std::size_t>(base + size - from);
    if (::mmap(from, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED) {
      m.lost.store(true);
      return;  // the read is done again, on zeros
    }
    break;
  }
  // Not a mapped source's: the usual end.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

Mapping* Find(const char* data) {
  for (Mapping& m : gMappings) {
    if (m.base.load() == data) return &m;
  }
  return nullptr;
}

bool Unmap(const char* data, std::size_t size) {
  Mapping* m = Find(data);
  const bool intact = m == nullptr || !m->lost.load();
  ::munmap(const_cast<char*>(data), size);
  if (m != nullptr) {
    m->lost.store(false);
    m->base.store(nullptr, std::memory_order_release);
  }
  return intact;
}

}  // namespace

void InstallMappedSourceHandler() {
  gPage = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  struct sigaction action = {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, nullptr);
}

bool MapSource(int fd, std::size_t size, SourceText& content) {
  // A slot first: a mapping the handler cannot find would end the lint where it is cut short.
  static const char kClaimed = 0;
  Mapping* slot = nullptr;
  for (Mapping& m : gMappings) {
    const char* expected = nullptr;
    if (m.base.compare_exchange_strong(expected, &kClaimed)) {
      slot = &m;
      break;
    }
  }
  if (slot == nullptr) return false;
  // Pages faulted in at once are faster to scan, up to a size; a larger file is faulted in as it
  // is read, so that its first bytes are judged (a NUL, say) before it is all resident.
  constexpr std::size_t kPopulateUpTo = std::size_t{64} << 20;
  const int populate = size <= kPopulateUpTo ? MAP_POPULATE : 0;
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | populate, fd, 0);
  if (map == MAP_FAILED) {
    slot->base.store(nullptr);
    return false;
  }
  if (populate == 0) ::madvise(map, size, MADV_SEQUENTIAL);
  slot->size.store(size, std::memory_order_relaxed);
  slot->lost.store(false);
  slot->base.store(static_cast<const char*>(map), std::memory_order_release);
  content.Map(static_cast<const char*>(map), size, Unmap);
  return true;
}

}  // namespace plchook::lint
