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

#include "support/progress_count.h"
#include "support/steps.h"
#include "support/win32_files.h"
#include "win32_handles.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 100;
  const std::wstring file = argv[1];
  const std::string progressName = plchook_test::ReadEnvironment("PLCHOOK_CONFORM_PROGRESS");
  const plchook::ProgressCount progress(std::wstring(progressName.begin(), progressName.end()),
                                        false);
  const auto moved = [&progress] { progress.Step(); };
  moved();
  for (const std::string& step :
       plchook_test::SplitSteps(plchook_test::ReadEnvironment("PLCHOOK_CONFORM_EDITOR"))) {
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
      const std::string owner = plchook_test::ReadEnvironment("PLCHOOK_CONFORM_OWNER");
      const plchook::KernelHandle event(::OpenEventA(SYNCHRONIZE, FALSE, value.c_str()));
      const plchook::KernelHandle check(
          ::OpenProcess(SYNCHRONIZE, FALSE, std::strtoul(owner.c_str(), nullptr, 10)));
      if (!event || !check) return 102;
      const HANDLE ends[] = {event.get(), check.get()};
      while (::WaitForMultipleObjects(2, ends, FALSE, 100) == WAIT_TIMEOUT) moved();
    } else if (verb == "write") {
      if (!plchook::WriteWholeFile(file, value)) return 101;
    } else if (verb == "exit") {
      return std::atoi(value.c_str());
    }
    moved();
  }
  return 0;
}
