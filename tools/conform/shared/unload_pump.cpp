#include "shared/unload_pump.h"

#include <windows.h>

#include <cstdint>

#include "check.h"

namespace plchook::conform {

namespace {

// This thread's messages for `ms` by the clock: a timer's fire, a windows hook on their way.
void Pump(DWORD ms) {
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < ms) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    Progress();
  }
}

// A dialog that ends itself: the modal loop runs, with its message filter hooks, for a moment.
INT_PTR CALLBACK ShortDialog(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    ::SetTimer(dialog, 1, 100, nullptr);
    return TRUE;
  }
  if (message == WM_TIMER) {
    ::KillTimer(dialog, 1);
    ::EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

void ShortModalLoop(HWND owner) {
  // A DLGTEMPLATE and its empty menu, class and title, DWORD-aligned.
  alignas(4) WORD dialog[sizeof(DLGTEMPLATE) / sizeof(WORD) + 3] = {};
  auto* head = reinterpret_cast<DLGTEMPLATE*>(dialog);
  head->style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  head->cx = 80;
  head->cy = 20;
  ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), head, owner, ShortDialog, 0);
  Progress();
}

}  // namespace

void PumpAfterUnload() {
  Pump(300);
  // What creation, activation, sent and posted messages and a modal loop pass through: hooks on
  // each of them. Without a display no window is made, and the pumping alone is left.
  const wchar_t* const kClass = L"plchook-conform-after-unload";
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = ::DefWindowProcW;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClass;
  ::RegisterClassW(&windowClass);
  const HWND window = ::CreateWindowExW(0, kClass, L"conform", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                        nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window != nullptr) {
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    ::SendMessageW(window, WM_USER, 0, 0);
    ::PostMessageW(window, WM_USER + 1, 0, 0);
    Pump(100);
    ShortModalLoop(window);
    ::DestroyWindow(window);
  }
  ::UnregisterClassW(kClass, windowClass.hInstance);
  Pump(200);
}

}  // namespace plchook::conform
