// The editing check: the box properties' two phases with the stand-in editor, and the parameter
// manager's input with the stand-in dialog library, both found in the child's own folder.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "shared/guarded_memory.h"
#include "shared/handle_leak.h"
#include "shared/shown_text.h"
#include "shared/tested_dll.h"
#include "win32_handles.h"

namespace plchook::conform {
namespace {

// A waiting thread that sleeps uses next to nothing; one that polls uses what the processor gives
// it, which on a busy machine may be little. So its time is weighed against that of a thread of
// ours that polls alongside, for as long as that one needs to get enough to weigh with.
constexpr double kMostOfPollingTime = 0.2;
constexpr double kYardstickCpuSeconds = 0.25;
constexpr DWORD kEditorOpenMs = 1500;

// What the stand-in editor does, read from the environment it inherits.
void TellEditor(const std::string& steps) {
  ::SetEnvironmentVariableA("PLCHOOK_CONFORM_EDITOR", steps.c_str());
}

double ThreadCpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  const auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                               t.dwLowDateTime) /
           1e7;
  };
  return seconds(kernel) + seconds(user);
}

// Polls as a polling wait does, each round asking for an object and for messages, until it has
// had enough of the processor and the editor was open long enough; then lets the editor end.
// Under Wine both calls go to the server, and a busy machine keeps a poller waiting for it as
// much as it keeps it from the processor.
struct Yardstick {
  HANDLE editorMayEnd;
  double cpu = 0;
  static DWORD WINAPI Poll(void* self) {
    auto* yardstick = static_cast<Yardstick*>(self);
    const DWORD start = ::GetTickCount();
    const double before = ThreadCpuSeconds();
    MSG message;
    while (ThreadCpuSeconds() - before < kYardstickCpuSeconds ||
           ::GetTickCount() - start < kEditorOpenMs) {
      ::WaitForSingleObject(yardstick->editorMayEnd, 0);
      ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
    yardstick->cpu = ThreadCpuSeconds() - before;
    ::SetEvent(yardstick->editorMayEnd);
    return 0;
  }
};

// A window whose every WM_APP posts the next: the queue is never empty while it runs.
bool gRepost = false;
LRESULT CALLBACK BusyWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_APP) {
    if (gRepost) ::PostMessageA(window, WM_APP, 0, 0);
    return 0;
  }
  return ::DefWindowProcA(window, message, w, l);
}

void Drain() {
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message != WM_QUIT) ::DispatchMessageA(&message);
  }
}

// The box properties' edit phase, as the host calls it, and the text it edits.
struct BoxEditing {
  BoxEditing(TestedDll& tested, Report& checkReport) : dll(tested), report(checkReport) {}
  int32_t Edit() {
    size = -777;
    return dll.CallWaiting("HDllBoxProperties", {j1, j2, P(text.c_str()), 0, P(&size)}, report)
        .value;
  }
  int32_t Fetch(char* buffer, int32_t capacity) {
    return dll.Call("HDllBoxProperties", {j1, j2, P(text.c_str()), P(buffer), P(&capacity)}, report)
        .value;
  }
  TestedDll& dll;
  Report& report;
  const uintptr_t j1 = Untouchable(11), j2 = Untouchable(12);
  const std::string text = "<box>conform</box>";
  const std::string edited = "<box>edited by the stand-in editor</box>";
  int32_t size = -777;
};

bool EditSavesText(BoxEditing& box, Report& report) {
  report.Step("edit phase with the stand-in editor saving a text");
  TellEditor("write=" + box.edited);
  const int32_t answer = box.Edit();
  if (answer != 1) {
    report.Fail("edit phase answered " + std::to_string(answer) +
                " with the stand-in editor (notepad.exe in the current folder) saving a text");
    return false;
  }
  if (box.size != static_cast<int32_t>(box.edited.size() + 1)) {
    report.Note("edit phase gave size " + std::to_string(box.size) + " for a " +
                std::to_string(box.edited.size()) + "-byte text");
  }
  return true;
}

// Each fetch buffer ends at a no-access page, so a byte past its size faults.
bool FetchesStayInTheirBuffers(BoxEditing& box, Report& report) {
  GuardedBlock block(kFence + box.edited.size() + 16);
  const int32_t kCapacities[] = {static_cast<int32_t>(box.edited.size() + 1),
                                 static_cast<int32_t>(box.edited.size() + 16),
                                 5,
                                 1,
                                 0,
                                 -1};
  for (const int32_t capacity : kCapacities) {
    report.Step("fetch phase into a buffer of " + std::to_string(capacity) + " bytes");
    const std::size_t bytes = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
    unsigned char* fenced = reinterpret_cast<unsigned char*>(block.Tail(kFence + bytes));
    std::memset(fenced, kCanary, kFence + bytes);
    box.Fetch(block.Tail(bytes), capacity);
    for (std::size_t i = 0; i < kFence; ++i) {
      if (fenced[i] != kCanary) {
        report.Fail("fetch phase with size " + std::to_string(capacity) +
                    " wrote before the buffer");
        return false;
      }
    }
  }
  return true;
}

bool EditWaitSleeps(BoxEditing& box, Report& report) {
  report.Step("edit phase while the editor stays open, beside a thread that polls");
  const std::string eventName = "plchook-conform-editor-" + std::to_string(::GetCurrentProcessId());
  const plchook::KernelHandle editorMayEnd(::CreateEventA(nullptr, TRUE, FALSE, eventName.c_str()));
  Yardstick yardstick{editorMayEnd.get()};
  ::SetEnvironmentVariableA("PLCHOOK_CONFORM_OWNER",
                            std::to_string(::GetCurrentProcessId()).c_str());
  TellEditor("wait=" + eventName);
  const double cpuBefore = ThreadCpuSeconds();
  const DWORD start = ::GetTickCount();
  const plchook::KernelHandle poller(
      editorMayEnd ? ::CreateThread(nullptr, 0, Yardstick::Poll, &yardstick, 0, nullptr) : nullptr);
  if (!poller) {
    report.Fail("conform could not start its polling thread (error " +
                std::to_string(::GetLastError()) + ")");
    return false;
  }
  box.Edit();
  ::WaitForSingleObject(poller.get(), INFINITE);
  const double wall = (::GetTickCount() - start) / 1000.0;
  const double cpu = ThreadCpuSeconds() - cpuBefore;
  if (cpu > kMostOfPollingTime * yardstick.cpu) {
    char numbers[160];
    std::snprintf(numbers, sizeof numbers,
                  "%.0f ms of processor time while waiting %.1f s for the editor, %.0f %% of what "
                  "a polling thread had meanwhile",
                  cpu * 1000, wall, cpu / yardstick.cpu * 100);
    report.Fail(std::string("the edit phase used ") + numbers +
                " (a polling wait; a sleeping one uses almost none)");
  }
  return true;
}

void EditKeepsQuit(BoxEditing& box, Report& report) {
  report.Step("edit phase with a WM_QUIT posted before it");
  Drain();
  ::PostQuitMessage(42);
  TellEditor("sleep=300");
  box.Edit();
  MSG quit;
  if (!::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    report.Fail(
        "a WM_QUIT posted before the edit phase was gone after it (the host's loop "
        "would never end)");
  } else if (quit.wParam != 42) {
    report.Fail("the WM_QUIT kept by the edit phase carries " + std::to_string(quit.wParam) +
                ", not the 42 posted");
  }
}

// The messages dispatched are no progress: a wait that only dispatches them, never seeing the
// editor end, runs into the time limit in this step.
void EditSurvivesBusyQueue(BoxEditing& box, Report& report, HWND window) {
  report.Step("edit phase with a message queue that never empties");
  gRepost = true;
  ::PostMessageA(window, WM_APP, 0, 0);
  TellEditor("sleep=300");
  box.Edit();
  gRepost = false;
  Drain();
}

void CheckBoxProperties(TestedDll& dll, Report& report, HWND window) {
  BoxEditing box(dll, report);
  if (!EditSavesText(box, report) || !FetchesStayInTheirBuffers(box, report) ||
      !EditWaitSleeps(box, report)) {
    return;
  }
  EditKeepsQuit(box, report);
  EditSurvivesBusyQueue(box, report, window);

  report.Step("edit and fetch phases 10 times, counting handles");
  TellEditor("write=" + box.edited);
  char fetched[128];
  ExpectNoHandleLeak(
      report, "edit and fetch phases",
      [&] {
        box.Edit();
        box.Fetch(fetched, sizeof fetched);
      },
      10);
  report.Step("fetch phases 300 times, counting handles");
  ExpectNoHandleLeak(report, "fetch phases", [&] { box.Fetch(fetched, sizeof fetched); });
}

void CheckOemInput(TestedDll& dll, Report& report) {
  const std::string text1 = "conform text 1", text2 = "conform text 2";
  char* result = nullptr;
  const auto input = [&](const std::string& stored) {
    ::SetEnvironmentVariableA("PLCHOOK_CONFORM_DIALOG_TEXT", stored.c_str());
    result = nullptr;
    return dll
        .CallWaiting("HDllParameterManagerOEMInput",
                     {0, Untouchable(2), Untouchable(3), Untouchable(4), P(text1.c_str()),
                      P(text2.c_str()), P(&result)},
                     report)
        .value;
  };
  report.Step("parameter manager input with the stand-in dialog accepting");
  const std::string first = "conform dialog result 1";
  const int32_t answer = input(first);
  if (answer != 1 || result == nullptr) {
    report.Fail("parameter manager input answered " + std::to_string(answer) +
                (result == nullptr ? " and handed out no text" : "") +
                " with the stand-in dialog accepting (1)");
    return;
  }
  if (::GetModuleHandleA("ParameterManager.dll") != nullptr) {
    report.Fail("ParameterManager.dll still loaded after the parameter manager input returned");
  }
  const std::string held(result, first.size() + 1);
  if (std::memcmp(held.c_str(), first.c_str(), first.size() + 1) != 0) {
    report.Fail("the text handed out is not the dialog's result: \"" + Printable(held) + "\"");
    return;
  }
  // Other hooks in between; the text stays valid until the next input call.
  report.Step("other hooks while the host holds the dialog's result");
  std::string type = "variables";
  for (int i = 0; i < 50; ++i) {
    if (dll.Find("HDllParameterManagerHasOEMInput") != nullptr) {
      dll.Call("HDllParameterManagerHasOEMInput", {0, P(type.c_str())}, report);
    }
  }
  if (std::memcmp(result, first.c_str(), first.size() + 1) != 0) {
    report.Fail("the dialog's result changed before the next input call");
  }
  report.Step("parameter manager input 300 times, counting handles");
  ExpectNoHandleLeak(report, "parameter manager inputs", [&] { input("again"); });
}

}  // namespace

void CheckEditing(const ChildContext& context, Report& report) {
  TestedDll dll(context.dll);
  if (Unavailable(dll, report)) return;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = BusyWindowProc;
  windowClass.hInstance = ::GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "PlchookConformBusy";
  ::RegisterClassA(&windowClass);
  const HWND window = ::CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0,
                                        HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr || ::GetSystemMetrics(SM_CXSCREEN) == 0) {
    report.Skip("no display: the editing check needs a window (error " +
                std::to_string(::GetLastError()) + ")");
    return;
  }
  if (dll.Find("HDllBoxProperties") == nullptr &&
      dll.Find("HDllParameterManagerOEMInput") == nullptr) {
    report.Skip("neither HDllBoxProperties nor HDllParameterManagerOEMInput exported");
    return;
  }
  if (dll.Find("HDllBoxProperties") != nullptr) {
    CheckBoxProperties(dll, report, window);
  } else {
    report.Note("HDllBoxProperties not exported, not checked");
  }
  if (dll.Find("HDllParameterManagerOEMInput") != nullptr) {
    CheckOemInput(dll, report);
  } else {
    report.Note("HDllParameterManagerOEMInput not exported, not checked");
  }
  ::DestroyWindow(window);
}

}  // namespace plchook::conform
