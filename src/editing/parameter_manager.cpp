#include "parameter_manager.h"

#include <cstring>

#include "case_fold.h"
#include "editing/program_search.h"
#include "win32_handles.h"

namespace plchook::editing {
namespace {

// Longer than every type with an OEM input, so a longer type never needs folding.
constexpr std::size_t kTypeBufferSize = 16;

constexpr const char* kOemListTypes[] = {"variables", "instance", "template"};

// The dialog's result string, owned here until the next OEM input call; not released at unload,
// since the host may still hold it.
BSTR dialogResult = nullptr;

using ShowDialogFn = int32_t __cdecl(char* text1, char* text2, BSTR* result);

void ShowError(HWND owner, const char* text) noexcept {
  ::MessageBoxA(owner, text, "Error", MB_ICONERROR);
}

}  // namespace

bool HasOemInput(const char* listType) noexcept {
  if (listType == nullptr) return false;
  const std::size_t length = ::strnlen(listType, kTypeBufferSize);
  if (length == kTypeBufferSize) return false;
  char folded[kTypeBufferSize];
  std::memcpy(folded, listType, length + 1);
  FoldToUpper(folded, length);
  for (const char* type : kOemListTypes) {
    // Both sides go through the same folding, so the code page decides what "equal" means.
    char foldedType[kTypeBufferSize];
    const std::size_t typeLength = std::strlen(type);
    std::memcpy(foldedType, type, typeLength + 1);
    FoldToUpper(foldedType, typeLength);
    if (std::strcmp(folded, foldedType) == 0) return true;
  }
  return false;
}

int32_t RunOemInput(HWND owner, char* text1, char* text2, char** resultText) noexcept {
  // The host has had the previous result since the last call; it is invalid from here on.
  if (dialogResult != nullptr) {
    ::SysFreeString(dialogResult);
    dialogResult = nullptr;
  }

  // By its full path, found outside the current directory, and with its own imports kept out of
  // it too; nothing process-wide changes, so the host's own searches stay as they are.
  char libraryPath[kFoundPathSize];
  Module library(
      FindOutsideCurrentDirectory("ParameterManager.dll", libraryPath)
          ? ::LoadLibraryExA(libraryPath, nullptr,
                             LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)
          : nullptr);
  if (!library) {
    ShowError(owner, "Could not load library 'ParameterManager.dll' !");
    return kOemInputFailed;
  }
  auto* showDialog = reinterpret_cast<ShowDialogFn*>(
      reinterpret_cast<void*>(::GetProcAddress(library.get(), "ShowDialog")));
  if (showDialog == nullptr) {
    library.reset();
    ShowError(owner, "Could not get ProcAddress 'ShowDialog' !");
    return kOemInputFailed;
  }

  const int32_t answer = showDialog(text1, text2, &dialogResult);
  // The host reads the BSTR through its char pointer as it is; it gets no converted copy.
  if (answer == kOemInputAccepted && resultText != nullptr) {
    *resultText = reinterpret_cast<char*>(dialogResult);
  }
  return answer;
}

}  // namespace plchook::editing
