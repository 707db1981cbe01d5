// The child's side: a check runs here, in the folder the runner made, and writes its steps,
// notes and verdict line by line to the result file, which survives a crash or a hang.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>

#include "check.h"
#include "conform.h"
#include "image/load_failure.h"
#include "image/pe_file.h"
#include "shared/fault_watch.h"
#include "shared/shown_text.h"
#include "shared/tested_dll.h"
#include "support/progress_count.h"
#include "text.h"
#include "win32_handles.h"

namespace plchook::conform {
namespace {

std::wstring gResultPath;
char gStep[512];
// Held to the child's end, as are the DLLs and the handles every check counts from.
plchook::ProgressCount gProgress;

// Shared for writing: a fault on another thread of the DLL's reports while the check writes.
void AppendLine(const std::wstring& path, const std::string& line) {
  const plchook::FileHandle file(::CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  std::string text = line;
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  text += "\n";
  DWORD written = 0;
  ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

void CrashWithCause(unsigned long code, const void* address, const std::string& cause) {
  AppendLine(gResultPath, "cause " + cause);
  char line[64];
  std::snprintf(line, sizeof line, "crash %08lX %p", code, address);
  AppendLine(gResultPath, line);
  ::TerminateProcess(::GetCurrentProcess(), code);
  for (;;) ::Sleep(INFINITE);
}

namespace {

LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
  char line[128];
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  std::snprintf(line, sizeof line, "crash %08lX %p",
                static_cast<unsigned long>(record->ExceptionCode), record->ExceptionAddress);
  AppendLine(gResultPath, line);
  ::TerminateProcess(::GetCurrentProcess(), record->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

// The first exception raised on the loading thread while DllMain runs, 0 when none was.
DWORD gLoadingThread = 0;
volatile unsigned long gLoadException = 0;
const void* volatile gLoadExceptionAt = nullptr;

// Sees every exception first and lets it go on: a loader that catches one in DllMain answers
// with an error number alone.
LONG CALLBACK OnLoadException(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  // Informational codes (debug output, thread names) are no fault.
  if (::GetCurrentThreadId() == gLoadingThread && gLoadException == 0 &&
      record->ExceptionCode >= 0x80000000u) {
    gLoadException = record->ExceptionCode;
    gLoadExceptionAt = record->ExceptionAddress;
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

// The runner's first child: can the DLL be loaded at all, from the child's folder? Its file is
// read first: a program loads as a DLL, and is none. One whose DllMain refuses is a DLL at fault,
// not a usage error: the load check reports it. Kept loaded to the child's end, so that what it
// leaves running is the load check's to find. A failure says why in words, naming the path given.
void CheckProbe(const ChildContext& context, Report& report) {
  const std::wstring copy = plchook_host::Utf8ToWide(context.dll);
  const std::string given = GivenPath(context);
  const PeFile image(copy);
  if (!image.problem().empty()) {
    report.Fail("cannot load " + given + ": " + image.problem());
    return;
  }
  report.Step("loading the DLL (DllMain runs)");
  gLoadingThread = ::GetCurrentThreadId();
  void* const watch = ::AddVectoredExceptionHandler(1, OnLoadException);
  const HMODULE module = ::LoadLibraryW(copy.c_str());
  const DWORD error = ::GetLastError();
  if (watch != nullptr) ::RemoveVectoredExceptionHandler(watch);
  if (module != nullptr) return;
  if (gLoadException != 0) {
    char at[32];
    std::snprintf(at, sizeof at, "%p", gLoadExceptionAt);
    report.Fail("cannot load " + given + ": DllMain raised an exception, " +
                ExceptionName(gLoadException) + " (" + Hex(gLoadException) + " at " + at + ")");
  } else if (error != ERROR_DLL_INIT_FAILED) {
    const std::wstring folder = plchook_host::Utf8ToWide(context.dllFolder);
    report.Fail("cannot load " + given + ": " +
                LoadFailure(copy, error, DependencyFolders(folder)));
  }
}

unsigned long gTimeoutMs = 0;

// Names the hook whose call has made no progress for half the runner's limit, before the runner
// ends the child: a check's step may span many calls of many hooks.
DWORD WINAPI WatchForHang(void*) {
  LONG seen = gProgress.Read();
  DWORD since = ::GetTickCount();
  const char* named = nullptr;
  for (;;) {
    ::Sleep(100);
    const LONG now = gProgress.Read();
    const DWORD tick = ::GetTickCount();
    if (now != seen) {
      seen = now;
      since = tick;
      named = nullptr;
    } else if (tick - since >= gTimeoutMs / 2) {
      const char* hook = HookBeingCalled();
      if (hook != nullptr && hook != named) {
        AppendLine(gResultPath, std::string("calling ") + hook);
        named = hook;
      }
    }
  }
}

}  // namespace

void Progress() { gProgress.Step(); }

std::string GivenPath(const ChildContext& context) {
  if (context.dllFolder.empty()) return context.dll;
  const char last = context.dllFolder.back();
  return context.dllFolder + (last == '\\' || last == '/' ? "" : "\\") + context.dll;
}

void Report::Append(const std::string& line) { AppendLine(plchook_host::Utf8ToWide(path_), line); }

void Report::Step(const std::string& what) {
  Progress();
  if (what == gStep) return;
  std::snprintf(gStep, sizeof gStep, "%s", what.c_str());
  Append("step " + what);
}

void Report::Note(const std::string& what) { Append("note " + what); }

void Report::Fail(const std::string& why) {
  constexpr int kShown = 3;
  if (failures_ < kShown) first_ += (failures_ > 0 ? "; " : "") + why;
  ++failures_;
}

void Report::Skip(const std::string& why) { skip_ = why; }

int Report::Finish() {
  if (failures_ > 0) {
    Append("fail " + first_ +
           (failures_ > 3 ? " (and " + std::to_string(failures_ - 3) + " more)" : ""));
    return 1;
  }
  Append(skip_.empty() ? "pass" : "skip " + skip_);
  return 0;
}

int RunChild(const ChildOptions& options) {
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  gResultPath = plchook_host::Utf8ToWide(options.result);
  ::SetUnhandledExceptionFilter(OnCrash);
  if (!options.progress.empty()) {
    const std::wstring name = plchook_host::Utf8ToWide(options.progress);
    gProgress = plchook::ProgressCount(name, false);
    // The stand-in editor, started by a hook, counts as progress too.
    ::SetEnvironmentVariableW(L"PLCHOOK_CONFORM_PROGRESS", name.c_str());
    gTimeoutMs = options.timeoutMs;
    // Runs to the child's end, a handle made before any check counts.
    const HANDLE watcher = ::CreateThread(nullptr, 0, WatchForHang, nullptr, 0, nullptr);
    if (watcher != nullptr) ::CloseHandle(watcher);
  }
  // Installed for the host, a hook DLL finds the libraries beside it; the copy here finds them in
  // the DLL's own folder, searched after this one, so the stand-ins here still come first.
  if (!options.dllFolder.empty()) {
    ::SetDllDirectoryW(plchook_host::Utf8ToWide(options.dllFolder).c_str());
  }
  Report report(options.result);
  ChildContext context;
  context.dll = options.dll;
  context.dllFolder = options.dllFolder;
  context.seed = options.seed;
  context.timeoutMs = options.timeoutMs;
  try {
    if (options.check == kProbeName) {
      CheckProbe(context, report);
    } else if (const CheckInfo* check = FindCheck(options.check)) {
      check->run(context, report);
    } else {
      report.Fail("no check named " + options.check);
    }
  } catch (const SlowCallEnd&) {
    // Failed already, by name and time.
  } catch (const std::exception& e) {
    report.Fail(std::string("conform could not run the check: ") + e.what());
  }
  return report.Finish();
}

}  // namespace plchook::conform
