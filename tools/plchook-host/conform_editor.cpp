// The editor conform provides: copied as notepad.exe into each check's folder, where the search
// for "notepad.exe" looks first. It does to the file on its command line what
// PLCHOOK_CONFORM_EDITOR says, a ';'-separated list of steps run in order:
//   sleep=MS   stay open MS milliseconds
//   wait=NAME  stay open until the event NAME is set, or the process PLCHOOK_CONFORM_OWNER
//              names (the check's) has ended, so that no editor outlives a check ended early
//   write=TEXT save TEXT as the file's new content
//   exit=N     end with exit code N
// While it runs, it counts as the check's progress (PLCHOOK_CONFORM_PROGRESS names the count), so
// an editor left open on purpose is no hang.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "win32_handles.h"

namespace {

volatile LONG* OpenProgress(plchook::KernelHandle& mapping, plchook::MappedView& view) {
  char name[256];
  const DWORD n = ::GetEnvironmentVariableA("PLCHOOK_CONFORM_PROGRESS", name, sizeof name);
  if (n == 0 || n >= sizeof name) return nullptr;
  mapping.reset(::OpenFileMappingA(FILE_MAP_WRITE, FALSE, name));
  if (mapping) view.reset(::MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(LONG)));
  return static_cast<volatile LONG*>(view.get());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 100;
  plchook::KernelHandle mapping;
  plchook::MappedView view;
  volatile LONG* const progress = OpenProgress(mapping, view);
  const auto moved = [progress] {
    if (progress != nullptr) ::InterlockedIncrement(progress);
  };
  moved();
  char steps[32768] = {};
  const DWORD n = ::GetEnvironmentVariableA("PLCHOOK_CONFORM_EDITOR", steps, sizeof steps);
  std::string rest(steps, n < sizeof steps ? n : 0);
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string step = rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    const std::size_t eq = step.find('=');
    const std::string verb = step.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : step.substr(eq + 1);
    if (verb == "sleep") {
      constexpr DWORD kSlice = 100;
      for (DWORD left = std::strtoul(value.c_str(), nullptr, 10); left > 0;) {
        const DWORD ms = left < kSlice ? left : kSlice;
        ::Sleep(ms);
        left -= ms;
        moved();
      }
    } else if (verb == "wait") {
      char owner[16] = {};
      ::GetEnvironmentVariableA("PLCHOOK_CONFORM_OWNER", owner, sizeof owner);
      const plchook::KernelHandle event(::OpenEventA(SYNCHRONIZE, FALSE, value.c_str()));
      const plchook::KernelHandle check(
          ::OpenProcess(SYNCHRONIZE, FALSE, std::strtoul(owner, nullptr, 10)));
      if (!event || !check) return 102;
      const HANDLE ends[] = {event.get(), check.get()};
      while (::WaitForMultipleObjects(2, ends, FALSE, 100) == WAIT_TIMEOUT) moved();
    } else if (verb == "write") {
      const plchook::FileHandle file(::CreateFileA(argv[1], GENERIC_WRITE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      DWORD written = 0;
      if (!file || !::WriteFile(file.get(), value.data(), static_cast<DWORD>(value.size()),
                                &written, nullptr)) {
        return 101;
      }
    } else if (verb == "exit") {
      return std::atoi(value.c_str());
    }
    moved();
  }
  return 0;
}
