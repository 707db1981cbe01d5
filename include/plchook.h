// plchook: hooks a PLC programming environment calls in its 32-bit Windows process.
//
// Every hook is cdecl and returns a signed 32-bit integer. A hook reads only the argument
// positions it names; the host may pass more, and cdecl lets the caller clean them up. Arguments a
// hook does not read are declared as `PlcHookUnused`, one 32-bit stack slot each.
//
// Most hooks are exported under their plain names. A few are exported under the names MSVC gives
// C++ functions with the parameter lists noted beside them; the host looks them up by those
// strings, which are below as PLCHOOK_EXPORT_*.
#ifndef PLCHOOK_H
#define PLCHOOK_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define PLCHOOK_CALL __cdecl
#else
#define PLCHOOK_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef intptr_t PlcHookUnused;

// One finding of HDllCheckPragma. The host owns the first eight bytes; the hook writes the code,
// the flag and the NUL-terminated text, and nothing after that NUL.
#define PLCHOOK_PRAGMA_TEXT_SIZE 523
typedef struct PragmaMessage {
  unsigned char reserved[8];
  int32_t code;
  uint8_t flag;
  char text[PLCHOOK_PRAGMA_TEXT_SIZE];
} PragmaMessage;

// The most records one HDllCheckPragma call writes; the host's array must hold this many.
#define PLCHOOK_PRAGMA_MAX_MESSAGES 11

// Received by value and ignored by HDllPostCompile; only its being a struct is part of the ABI.
typedef struct ErrorDesc {
  int32_t reserved;
} ErrorDesc;

// Path buffers the host hands over hold this many bytes, NUL included.
#define PLCHOOK_PATH_SIZE 256

// Project files.
int32_t PLCHOOK_CALL HDllProjectOpen(PlcHookUnused a1, const char* projectFilePath);
int32_t PLCHOOK_CALL HDllGetECIPath(char* pathBuffer);
int32_t PLCHOOK_CALL HDllPostCompileECI(PlcHookUnused a1, PlcHookUnused a2, const char* filePath);

// Pragma check: 1 when the pragma has no finding, else 0 with *messageCount records in `messages`
// (an array of at least PLCHOOK_PRAGMA_MAX_MESSAGES). A null text is checked as an empty one; a
// null count or array is never written through.
int32_t PLCHOOK_CALL HDllCheckPragma(PlcHookUnused a1, PlcHookUnused a2, PlcHookUnused a3,
                                     const char* pragmaText, int32_t* messageCount,
                                     PragmaMessage* messages);

// IEC address offset: letter B, W or D, anything else a bit address.
int32_t PLCHOOK_CALL HDllGetIECAddressOffsetEx(PlcHookUnused a1, PlcHookUnused a2,
                                               uint32_t sizeLetter, PlcHookUnused a4,
                                               PlcHookUnused a5, const uint16_t* components,
                                               PlcHookUnused a7, int32_t flag, PlcHookUnused a9,
                                               int32_t* offset);

// Box properties, in two calls. Edit phase (buffer null): the text is edited in the system's
// editor and *size becomes the edited length plus 1. Fetch phase (same text pointer, a buffer of
// *size bytes): the buffer receives the edited text. 0 nothing done, 1 done, 2 failed.
int32_t PLCHOOK_CALL HDllBoxProperties(PlcHookUnused a1, PlcHookUnused a2, const char* text,
                                       char* buffer, int32_t* size);

// HDllPostCompile is exported as PLCHOOK_EXPORT_HDllPostCompile: int (char*, int, ErrorDesc).
#define PLCHOOK_EXPORT_HDllPostCompile "?HDllPostCompile@@YAHPADHUErrorDesc@@@Z"

// Parameter manager. `long` and `struct HWND__*` (what <windows.h> calls HWND) are what the
// decorated names encode.
struct HWND__;

// Exported as PLCHOOK_EXPORT_HDllParameterManagerHasOEMInput: long (char*, char*).
// 1 when listType is "variables", "instance" or "template" in any case, else 0.
long PLCHOOK_CALL HDllParameterManagerHasOEMInput(char* a1, char* listType);

// Exported as PLCHOOK_EXPORT_HDllParameterManagerOEMInput:
// long (HWND, unsigned long, char*, char*, char*, char*, char**).
// Shows ParameterManager.dll's dialog with text1 and text2 and returns its result; on 1,
// *resultText is the dialog's result string (a BSTR), valid until the next call of this hook.
// 2 after an error box owned by `owner` when the library or its ShowDialog is missing.
long PLCHOOK_CALL HDllParameterManagerOEMInput(struct HWND__* owner, unsigned long a2, char* a3,
                                               char* a4, char* text1, char* text2,
                                               char** resultText);

#define PLCHOOK_EXPORT_HDllParameterManagerHasOEMInput "?HDllParameterManagerHasOEMInput@@YAJPAD0@Z"
#define PLCHOOK_EXPORT_HDllParameterManagerOEMInput \
  "?HDllParameterManagerOEMInput@@YAJPAUHWND__@@KPAD111PAPAD@Z"

// Every hook the host looks up, in one list: X(function, export name, fixed answer), the fixed
// answer being PLCHOOK_NO_FIXED_ANSWER for the hooks that do work. The export names are the
// strings the host passes to GetProcAddress.
#define PLCHOOK_NO_FIXED_ANSWER (-1)
#define PLCHOOK_HOOKS(X)                                                             \
  X(HDllProjectOpen, "HDllProjectOpen", PLCHOOK_NO_FIXED_ANSWER)                     \
  X(HDllGetECIPath, "HDllGetECIPath", PLCHOOK_NO_FIXED_ANSWER)                       \
  X(HDllPostCompileECI, "HDllPostCompileECI", PLCHOOK_NO_FIXED_ANSWER)               \
  X(HDllCheckPragma, "HDllCheckPragma", PLCHOOK_NO_FIXED_ANSWER)                     \
  X(HDllGetIECAddressOffsetEx, "HDllGetIECAddressOffsetEx", PLCHOOK_NO_FIXED_ANSWER) \
  X(HDllBoxProperties, "HDllBoxProperties", PLCHOOK_NO_FIXED_ANSWER)                 \
  X(HDllParameterManagerHasOEMInput, PLCHOOK_EXPORT_HDllParameterManagerHasOEMInput, \
    PLCHOOK_NO_FIXED_ANSWER)                                                         \
  X(HDllParameterManagerOEMInput, PLCHOOK_EXPORT_HDllParameterManagerOEMInput,       \
    PLCHOOK_NO_FIXED_ANSWER)                                                         \
  PLCHOOK_FIXED_HOOK_ROWS(PLCHOOK_FIXED_AS_HOOK, X)

// The hooks that answer with a fixed value whatever they are given, the last rows of
// PLCHOOK_HOOKS: X(function, export name, fixed answer, parameter list). They are declared, and
// the library defines them, from this list alone.
#define PLCHOOK_FIXED_HOOKS(X) PLCHOOK_FIXED_HOOK_ROWS(PLCHOOK_FIXED_AS_FIXED, X)

#define PLCHOOK_FIXED_HOOK_ROWS(F, X)                                               \
  F(X, HDllPostCompile, PLCHOOK_EXPORT_HDllPostCompile, 0, (char*, int, ErrorDesc)) \
  F(X, HDLLPostCompileWithErrors, "HDLLPostCompileWithErrors", 0, (void))           \
  F(X, HDllPostCompileECIEx, "HDllPostCompileECIEx", 0, (void))                     \
  F(X, HDllBeforeDownload, "HDllBeforeDownload", 1, (void))                         \
  F(X, HDllCheckIECAddress, "HDllCheckIECAddress", 0, (void))                       \
  F(X, HDllCheckIECAddressEx, "HDllCheckIECAddressEx", 0, (void))                   \
  F(X, HDllCheckIECAddressEx2, "HDllCheckIECAddressEx2", 0, (void))                 \
  F(X, HDllGetIECAddressOffset, "HDllGetIECAddressOffset", 0, (void))               \
  F(X, HDllGetIECAddressInfo, "HDllGetIECAddressInfo", 0, (void))                   \
  F(X, HDllConfigureMemory, "HDllConfigureMemory", 0, (void))
#define PLCHOOK_FIXED_AS_HOOK(X, function, exportName, answer, parameters) \
  X(function, exportName, answer)
#define PLCHOOK_FIXED_AS_FIXED(X, function, exportName, answer, parameters) \
  X(function, exportName, answer, parameters)

#define PLCHOOK_DECLARE_FIXED_HOOK(function, exportName, answer, parameters) \
  int32_t PLCHOOK_CALL function parameters;
PLCHOOK_FIXED_HOOKS(PLCHOOK_DECLARE_FIXED_HOOK)
#undef PLCHOOK_DECLARE_FIXED_HOOK

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(PragmaMessage) == 536, "PragmaMessage is the host's 536-byte record");
static_assert(offsetof(PragmaMessage, code) == 8, "code at offset 8");
static_assert(offsetof(PragmaMessage, flag) == 12, "flag at offset 12");
static_assert(offsetof(PragmaMessage, text) == 13, "text at offset 13");
#endif

#endif  // PLCHOOK_H
