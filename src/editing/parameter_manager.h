#ifndef PLCHOOK_EDITING_PARAMETER_MANAGER_H
#define PLCHOOK_EDITING_PARAMETER_MANAGER_H

#include <windows.h>

#include <cstdint>

namespace plchook::editing {

enum HasOemInputResult : int32_t { kNoOemInput = 0, kHasOemInput = 1 };
// Any other result of the OEM input is the dialog's own.
enum OemInputResult : int32_t { kOemInputAccepted = 1, kOemInputFailed = 2 };

// True for the list types with an OEM input: "variables", "instance" and "template", in any case
// by the ANSI code page's rules. A null type has none.
bool HasOemInput(const char* listType) noexcept;

// Shows the dialog of "ParameterManager.dll" with `text1` and `text2`. The dialog's result is
// returned; on acceptance (1) `*resultText` receives the held result string. 2 with a message box
// owned by `owner` when the library or its entry point is missing. `resultText` may be null.
int32_t RunOemInput(HWND owner, char* text1, char* text2, char** resultText) noexcept;

}  // namespace plchook::editing

#endif
