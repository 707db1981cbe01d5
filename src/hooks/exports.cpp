// The hooks that do work. Each checks what it is handed, calls its subsystem and returns the
// result; nothing thrown gets past Guarded.
#include <windows.h>

#include "editing/box_properties.h"
#include "editing/parameter_manager.h"
#include "hooks/address_offset.h"
#include "hooks/guard.h"
#include "plchook.h"
#include "pragma/checker.h"
#include "projectfiles/project_files.h"

using plchook::Guarded;

extern "C" {

int32_t PLCHOOK_CALL HDllProjectOpen(PlcHookUnused, const char* projectFilePath) {
  return Guarded(1, [&] {
    plchook::projectfiles::OpenProject(projectFilePath);
    return 1;
  });
}

int32_t PLCHOOK_CALL HDllGetECIPath(char* pathBuffer) {
  if (pathBuffer == nullptr) return 0;
  return Guarded(0, [&] { return plchook::projectfiles::FindEciPath(pathBuffer) ? 1 : 0; });
}

int32_t PLCHOOK_CALL HDllPostCompileECI(PlcHookUnused, PlcHookUnused, const char* filePath) {
  if (filePath == nullptr) return 0;
  return Guarded(0, [&] {
    plchook::projectfiles::RemoveStaleEciFiles(filePath);
    return 0;
  });
}

int32_t PLCHOOK_CALL HDllCheckPragma(PlcHookUnused, PlcHookUnused, PlcHookUnused,
                                     const char* pragmaText, int32_t* messageCount,
                                     PragmaMessage* messages) {
  // Only the copy of a very long text can fail, before any rule: the count is still 0, and the
  // result agrees with it.
  return Guarded(1,
                 [&] { return plchook::pragma::CheckPragma(pragmaText, messageCount, messages); });
}

int32_t PLCHOOK_CALL HDllGetIECAddressOffsetEx(PlcHookUnused, PlcHookUnused, uint32_t sizeLetter,
                                               PlcHookUnused, PlcHookUnused,
                                               const uint16_t* components, PlcHookUnused,
                                               int32_t flag, PlcHookUnused, int32_t* offset) {
  // Without both pointers there is nothing to compute or nowhere to put it; 1 would claim success.
  if (components == nullptr || offset == nullptr) return 0;
  *offset =
      plchook::IecAddressOffset(static_cast<unsigned char>(sizeLetter & 0xFFu), components, flag);
  return 1;
}

int32_t PLCHOOK_CALL HDllBoxProperties(PlcHookUnused, PlcHookUnused, const char* text, char* buffer,
                                       int32_t* size) {
  // Without a size there is nothing to report the edit in nor a capacity to fetch into.
  if (text == nullptr || size == nullptr) return plchook::editing::kBoxNothingDone;
  return Guarded(plchook::editing::kBoxNothingDone, [&] {
    return buffer == nullptr ? plchook::editing::EditBoxText(text, size)
                             : plchook::editing::FetchBoxText(text, buffer, *size);
  });
}

long PLCHOOK_CALL HDllParameterManagerHasOEMInput(char*, char* listType) {
  return Guarded(0, [&] { return plchook::editing::HasOemInput(listType) ? 1 : 0; });
}

long PLCHOOK_CALL HDllParameterManagerOEMInput(HWND owner, unsigned long, char*, char*, char* text1,
                                               char* text2, char** resultText) {
  return Guarded(2, [&] { return plchook::editing::RunOemInput(owner, text1, text2, resultText); });
}

}  // extern "C"
