// The hooks that do work. Each checks what it is handed, calls its subsystem and returns a named
// result. The DLL is built without exceptions, so none can leave a hook.
#include <windows.h>

#include "address/address_offset.h"
#include "editing/box_properties.h"
#include "editing/parameter_manager.h"
#include "plchook.h"
#include "pragma/checker.h"
#include "projectfiles/project_files.h"

namespace editing = plchook::editing;
namespace projectfiles = plchook::projectfiles;

extern "C" {

int32_t PLCHOOK_CALL HDllProjectOpen(PlcHookUnused, const char* projectFilePath) {
  projectfiles::OpenProject(projectFilePath);
  return projectfiles::kProjectOpened;
}

int32_t PLCHOOK_CALL HDllGetECIPath(char* pathBuffer) {
  if (pathBuffer == nullptr) return projectfiles::kNoEciPath;
  return projectfiles::FindEciPath(pathBuffer) ? projectfiles::kEciPathFound
                                               : projectfiles::kNoEciPath;
}

int32_t PLCHOOK_CALL HDllPostCompileECI(PlcHookUnused, PlcHookUnused, const char* filePath) {
  if (filePath != nullptr) projectfiles::RemoveStaleEciFiles(filePath);
  return projectfiles::kCleanUpDone;
}

int32_t PLCHOOK_CALL HDllCheckPragma(PlcHookUnused, PlcHookUnused, PlcHookUnused,
                                     const char* pragmaText, int32_t* messageCount,
                                     PragmaMessage* messages) {
  // Every text is checked whole, whatever its length.
  return plchook::pragma::CheckPragma(pragmaText, messageCount, messages);
}

int32_t PLCHOOK_CALL HDllGetIECAddressOffsetEx(PlcHookUnused, PlcHookUnused, uint32_t sizeLetter,
                                               PlcHookUnused, PlcHookUnused,
                                               const uint16_t* components, PlcHookUnused,
                                               int32_t flag, PlcHookUnused, int32_t* offset) {
  // Without both pointers there is nothing to compute or nowhere to put it; 1 would claim success.
  if (components == nullptr || offset == nullptr) return plchook::kOffsetRefused;
  *offset =
      plchook::IecAddressOffset(static_cast<unsigned char>(sizeLetter & 0xFFu), components, flag);
  return plchook::kOffsetWritten;
}

int32_t PLCHOOK_CALL HDllBoxProperties(PlcHookUnused, PlcHookUnused, const char* text, char* buffer,
                                       int32_t* size) {
  // Without a size there is nothing to report the edit in nor a capacity to fetch into.
  if (text == nullptr || size == nullptr) return editing::kBoxNothingDone;
  return buffer == nullptr ? editing::EditBoxText(text, size)
                           : editing::FetchBoxText(text, buffer, *size);
}

long PLCHOOK_CALL HDllParameterManagerHasOEMInput(char*, char* listType) {
  return editing::HasOemInput(listType) ? editing::kHasOemInput : editing::kNoOemInput;
}

long PLCHOOK_CALL HDllParameterManagerOEMInput(HWND owner, unsigned long, char*, char*, char* text1,
                                               char* text2, char** resultText) {
  return editing::RunOemInput(owner, text1, text2, resultText);
}

}  // extern "C"
