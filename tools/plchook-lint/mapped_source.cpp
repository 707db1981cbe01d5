#include "mapped_source.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace plchook::lint {
namespace {

// The mapping this thread reads, for the handler: plain values, so reading them there is safe.
thread_local const char* tBase = nullptr;
thread_local std::size_t tSize = 0;
thread_local volatile sig_atomic_t tLost = 0;
std::uintptr_t gPage = 4096;

void OnBusError(int signal, siginfo_t* info, void*) {
  const char* at = static_cast<const char*>(info->si_addr);
  if (tBase != nullptr && at >= tBase && at < tBase + tSize) {
    char* from = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(at) & ~(gPage - 1));
    const std::size_t length = static_cast<std::size_t>(tBase + tSize - from);
    if (::mmap(from, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED) {
      tLost = 1;
      return;  // the read is done again, on zeros
    }
  }
  // Not a mapped source's: the usual end.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

bool Unmap(const char* data, std::size_t size) {
  const bool intact = tLost == 0;
  tBase = nullptr;
  tSize = 0;
  tLost = 0;
  ::munmap(const_cast<char*>(data), size);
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
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (map == MAP_FAILED) return false;
  tBase = static_cast<const char*>(map);
  tSize = size;
  tLost = 0;
  content.Map(tBase, size, Unmap);
  return true;
}

}  // namespace plchook::lint
