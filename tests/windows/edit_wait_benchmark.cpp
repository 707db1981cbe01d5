// How much processor the edit phase of HDllBoxProperties takes while the editor stays open: the
// calling thread's CPU time against the wall time, with a window message posted to that thread
// half way through, which must be dispatched before the editor ends.
//
// A benchmark: it prints the numbers, with a warning where they look wrong (a wait that uses more
// than a small fraction of the wall time, a posted message not dispatched during the wait, a
// thread clock that does not show a busy loop as busy), and exits 1 only when the hook fails.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <thread>

#include "support/hook_library.h"
#include "support/scratch_dir.h"
#include "support/test_folder.h"

namespace {

constexpr DWORD kEditorOpenMs = 3000;
constexpr DWORD kPostAfterMs = 500;
constexpr double kMostCpuShare = 0.05;

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return now;
}

double ThreadCpuSeconds() {
  FILETIME created, exited, kernel, user;
  ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
  auto ticks = [](const FILETIME& t) {
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
}

LARGE_INTEGER dispatchedAt = {};
DWORD dispatchedOn = 0;

LRESULT CALLBACK Receiver(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_APP) {
    dispatchedAt = Now();
    dispatchedOn = ::GetCurrentThreadId();
    return 0;
  }
  return ::DefWindowProcA(window, message, w, l);
}

}  // namespace

int main() {
  const plchook_test::HookLibrary dll;
  auto* hook = dll.Get<plchook::hooks::HDllBoxProperties>();
  if (hook == nullptr) {
    std::printf("edit_wait_benchmark: plchook.dll or HDllBoxProperties missing\n");
    return 1;
  }

  // The clock must see a busy thread as busy, or a low figure below proves nothing.
  const LARGE_INTEGER spinStart = Now();
  const double spinCpuStart = ThreadCpuSeconds();
  while (Seconds(spinStart, Now()) < 0.3) {
  }
  const double spinWall = Seconds(spinStart, Now());
  const double spinCpu = ThreadCpuSeconds() - spinCpuStart;
  std::printf("busy loop:  wall %.3f s, thread CPU %.3f s (%.1f %%)\n", spinWall, spinCpu,
              100.0 * spinCpu / spinWall);

  HWND receiver = plchook_test::CreateMessageWindow("plchook_edit_wait_receiver", Receiver);

  plchook_test::ScratchDir scratch;
  plchook_test::CurrentDirectory inScratch(scratch.path());
  char steps[32];
  std::snprintf(steps, sizeof steps, "sleep=%lu", static_cast<unsigned long>(kEditorOpenMs));
  plchook_test::ScopedEnvironment editor("PLCHOOK_FAKE_EDITOR", steps);

  std::thread poster([receiver] {
    ::Sleep(kPostAfterMs);
    ::PostMessageA(receiver, WM_APP, 0, 0);
  });
  const LARGE_INTEGER start = Now();
  const double cpuStart = ThreadCpuSeconds();
  int32_t size = 0;
  const int32_t result = hook(0, 0, "benchmark text", nullptr, &size);
  const double cpu = ThreadCpuSeconds() - cpuStart;
  const LARGE_INTEGER end = Now();
  poster.join();
  const double wall = Seconds(start, end);

  std::printf("edit phase: wall %.3f s, thread CPU %.3f s (%.1f %%), result %d\n", wall, cpu,
              100.0 * cpu / wall, result);
  const bool dispatched = dispatchedOn == ::GetCurrentThreadId() && dispatchedAt.QuadPart != 0;
  if (dispatched) {
    std::printf("posted message dispatched %.3f s into the wait, %.3f s before it ended\n",
                Seconds(start, dispatchedAt), Seconds(dispatchedAt, end));
  } else {
    std::printf("posted message not dispatched\n");
  }
  ::DestroyWindow(receiver);

  const bool measurable = spinCpu > 0.5 * spinWall;
  const bool idle = cpu < kMostCpuShare * wall;
  const bool duringWait = dispatched && Seconds(dispatchedAt, end) > 1.0;
  if (!measurable) std::printf("warning: thread CPU time does not show a busy loop\n");
  if (!idle) std::printf("warning: the wait used more than %.0f %% CPU\n", 100 * kMostCpuShare);
  if (!duringWait) std::printf("warning: the posted message was not dispatched during the wait\n");
  return result == 1 ? 0 : 1;
}
