#include "shared/unload_pump.h"

#include <windows.h>

#include "check.h"

namespace plchook::conform {

void PumpAfterUnload() {
  constexpr DWORD kPumpMs = 500;
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < kPumpMs) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    Progress();
  }
}

}  // namespace plchook::conform
