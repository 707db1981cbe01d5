/* A hook DLL for conform's own tests: built once without a fault, where it passes every check, and
   once per fault with one CONFORM_FAULT_* defined, where exactly one check must fail. Built
   without the C runtime, which would itself leave handles behind at every unload. Its exports
   are our DLL's .def, changed by tests/conform/CMakeLists.txt for the faults of export names. */
#include <stdint.h>
#include <windows.h>

/* The hooks as the header declares them, so that a definition that strays from it does not
   compile; the stdcall fault strays on purpose, and its declaration is kept out of the way. */
#ifdef CONFORM_FAULT_STDCALL
#define HDllProjectOpen HDllProjectOpenAsDeclared
#endif
#include "plchook.h"
#ifdef CONFORM_FAULT_STDCALL
#undef HDllProjectOpen
#endif

/* ---- what an unload leaves behind, started at every load ---- */

#ifdef CONFORM_FAULT_THREAD_LEFT
static DWORD WINAPI KeepRunning(LPVOID unused) {
  (void)unused;
  for (;;) Sleep(1);
}
#endif
#if defined(CONFORM_FAULT_TIMER_LEFT) || defined(CONFORM_FAULT_HOOK_TIMER_LEFT)
static void CALLBACK OnTimer(HWND window, UINT message, UINT_PTR id, DWORD time) {
  (void)window;
  (void)message;
  (void)id;
  (void)time;
}
#endif

#ifdef CONFORM_FAULT_WINDOWS_HOOK_LEFT
static HINSTANCE gInstance;
static HHOOK gHook;
static LRESULT CALLBACK OnGetMessage(int code, WPARAM w, LPARAM l) {
  return CallNextHookEx(gHook, code, w, l);
}
#endif

BOOL WINAPI BrokenHooksEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
#ifdef CONFORM_FAULT_WINDOWS_HOOK_LEFT
  gInstance = instance;
#endif
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
#ifdef CONFORM_FAULT_THREAD_LEFT
    HANDLE thread = CreateThread(NULL, 0, KeepRunning, NULL, 0, NULL);
    if (thread != NULL) CloseHandle(thread);
#endif
#ifdef CONFORM_FAULT_TIMER_LEFT
    SetTimer(NULL, 0, 1, OnTimer);
#endif
  }
#ifdef CONFORM_FAULT_DLLMAIN_FALSE
  if (reason == DLL_PROCESS_ATTACH) return FALSE;
#endif
#ifdef CONFORM_FAULT_DLLMAIN_BLOCKS
  /* A message box nobody will answer: the load never ends. */
  if (reason == DLL_PROCESS_ATTACH)
    MessageBoxA(NULL, "broken_hooks loading", "broken_hooks", MB_OK);
#endif
#ifdef CONFORM_FAULT_DLLMAIN_RAISES
  if (reason == DLL_PROCESS_ATTACH) RaiseException(0xE0000001, 0, 0, NULL);
#endif
#ifdef CONFORM_FAULT_DLLMAIN_NULL_WRITE
  if (reason == DLL_PROCESS_ATTACH) *(volatile int*)0 = 1;
#endif
#ifdef CONFORM_FAULT_DLLMAIN_EXIT
  if (reason == DLL_PROCESS_ATTACH) ExitProcess(3);
#endif
#ifdef CONFORM_FAULT_SLOW_DLLMAIN
  /* Three seconds by the clock, whatever the machine's speed. */
  if (reason == DLL_PROCESS_ATTACH) Sleep(3000);
#endif
  (void)reason;
  return TRUE;
}

static size_t Length(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

/* Appends `text` at `*at` in a buffer of `size` bytes; 0 when it does not fit. */
static int Append(char* buffer, size_t size, size_t* at, const char* text) {
  size_t n = Length(text);
  size_t i;
  if (*at + n >= size) return 0;
  for (i = 0; i < n; ++i) buffer[*at + i] = text[i];
  *at += n;
  buffer[*at] = '\0';
  return 1;
}

static int EndsWithEci(const char* name) {
  size_t n = Length(name);
  return n >= 4 && name[n - 4] == '.' && (name[n - 3] | 0x20) == 'e' &&
         (name[n - 2] | 0x20) == 'c' && (name[n - 1] | 0x20) == 'i';
}

/* ---- fixed answers: every one of the header's list ---- */

#ifdef CONFORM_IMPORTS_HELPER
/* Through the library beside the DLL, which the DLL cannot load without. */
__declspec(dllimport) int32_t __cdecl ConformHelperAnswer(void);
#define FIXED_ANSWER(answer) ((answer) + ConformHelperAnswer())
#else
#define FIXED_ANSWER(answer) (answer)
#endif

#define DEFINE_FIXED_HOOK(function, exportName, answer, parameters) \
  int32_t __cdecl function parameters { return FIXED_ANSWER(answer); }
PLCHOOK_FIXED_HOOKS(DEFINE_FIXED_HOOK)
#undef DEFINE_FIXED_HOOK

/* ---- process-wide state, left changed by HDllProjectOpen ---- */

static void LeaveStateChanged(void) {
#ifdef CONFORM_FAULT_X87_CONTROL
  /* As some runtimes do at start-up: zero-divide and overflow unmasked. */
  unsigned short cw = 0x0273;
  __asm__ volatile("fldcw %0" : : "m"(cw));
#endif
#ifdef CONFORM_FAULT_MXCSR
  /* Flush-to-zero, rounding toward zero, every exception masked. */
  unsigned int mxcsr = 0xFF80;
  __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
#endif
#ifdef CONFORM_FAULT_CHDIR
  SetCurrentDirectoryA("..");
#endif
#ifdef CONFORM_FAULT_ERROR_MODE
  SetErrorMode(0);
#endif
#ifdef CONFORM_FAULT_DLL_DIRECTORY
  SetDllDirectoryA("C:\\");
#endif
#ifdef CONFORM_FAULT_PATH_PREPEND
  {
    /* Its own folder in front of PATH, at every call. */
    static char path[32768];
    static const char kFolder[] = "C:\\hooks;";
    size_t i;
    DWORD n;
    for (i = 0; i + 1 < sizeof kFolder; ++i) path[i] = kFolder[i];
    n = GetEnvironmentVariableA("PATH", path + i, (DWORD)(sizeof path - i));
    if (n < sizeof path - i) SetEnvironmentVariableA("PATH", path);
  }
#endif
}

/* ---- project files ---- */

static char projectPath[256];

#ifdef CONFORM_FAULT_STDCALL
#define PROJECT_OPEN_CALL __stdcall
#else
#define PROJECT_OPEN_CALL __cdecl
#endif

int32_t PROJECT_OPEN_CALL HDllProjectOpen(intptr_t a1, const char* path) {
  size_t at = 0;
  (void)a1;
  LeaveStateChanged();
#ifdef CONFORM_FAULT_WINDOWS_HOOK_LEFT
  /* On the host's thread, once per load, and never taken off. */
  if (gHook == NULL)
    gHook = SetWindowsHookExA(WH_GETMESSAGE, OnGetMessage, gInstance, GetCurrentThreadId());
#endif
#ifdef CONFORM_FAULT_TEMP_LOG
  {
    /* A log of its own in %TEMP%, left there. */
    char log[MAX_PATH + 20];
    size_t n = GetTempPathA(MAX_PATH, log);
    if (n > 0 && n < MAX_PATH && Append(log, sizeof log, &n, "broken_hooks.log")) {
      HANDLE file = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, NULL);
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
  }
#endif
#ifdef CONFORM_FAULT_PRINTS
  {
    /* On both streams, at every call, as a debug build's trace might. */
    static const char kLine[] = "broken_hooks: project opened\r\n";
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), kLine, sizeof kLine - 1, &written, NULL);
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), kLine, sizeof kLine - 1, &written, NULL);
  }
#endif
  projectPath[0] = '\0';
  if (path != NULL && !Append(projectPath, sizeof projectPath, &at, path)) projectPath[0] = '\0';
  return 1;
}

/* The folder part of `path`, with its last backslash, into `folder`; 0 when it does not fit. */
static size_t FolderOf(const char* path, char* folder, size_t size) {
  size_t n = Length(path), end = 0, i;
  for (i = 0; i < n; ++i) {
    if (path[i] == '\\' || path[i] == '/') end = i + 1;
  }
  if (end >= size) return (size_t)-1;
  for (i = 0; i < end; ++i) folder[i] = path[i];
  folder[end] = '\0';
  return end;
}

int32_t __cdecl HDllGetECIPath(char* buffer) {
  char pattern[300];
  size_t at;
  WIN32_FIND_DATAA found;
  HANDLE search;
  int32_t result = 0;
#ifdef CONFORM_FAULT_HOOK_TIMER_LEFT
  {
    /* Armed by a hook, once per load, and never killed. */
    static int armed;
    if (!armed) armed = SetTimer(NULL, 0, 1, OnTimer) != 0;
  }
#endif
  if (buffer == NULL) return 0;
  buffer[0] = '\0';
  at = FolderOf(projectPath, pattern, 256);
  if (at == (size_t)-1 || !Append(pattern, 256, &at, "*.ECI")) return 0;
  search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    char path[256];
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && EndsWithEci(found.cFileName)) {
      at = FolderOf(projectPath, path, sizeof path);
      if (at != (size_t)-1 && Append(path, sizeof path, &at, found.cFileName)) {
        size_t i;
        for (i = 0; i <= at; ++i) buffer[i] = path[i];
#if defined(CONFORM_FAULT_ECI_OVERRUN) || defined(CONFORM_FAULT_ECI_FAR_OVERRUN)
        {
          /* Padded with blanks to a length of its own, never the host's 256. */
#ifdef CONFORM_FAULT_ECI_OVERRUN
          const size_t padded = 300;
#else
          const size_t padded = 2048;
#endif
          for (i = at; i + 1 < padded; ++i) buffer[i] = ' ';
          buffer[padded - 1] = '\0';
        }
#endif
        result = 1;
        break;
      }
    }
  } while (FindNextFileA(search, &found));
#ifndef CONFORM_FAULT_HANDLE_LEAK
  FindClose(search);
#endif
  return result;
}

int32_t __cdecl HDllPostCompileECI(intptr_t a1, intptr_t a2, const char* path) {
  char folder[256], pattern[300], victim[300];
  const char* stem;
  size_t at, stemLength, i;
  WIN32_FIND_DATAA found;
  HANDLE search;
  (void)a1;
  (void)a2;
#ifdef CONFORM_FAULT_MEMORY_LEAK
  /* 64 KiB of the process heap at every call, never freed. */
  HeapAlloc(GetProcessHeap(), 0, 64 * 1024);
#endif
  if (path == NULL || Length(path) >= 256) return 0;
  at = FolderOf(path, folder, sizeof folder);
  if (at == (size_t)-1) return 0;
  stem = path + at;
  for (stemLength = 0; stem[stemLength] != '\0' && stem[stemLength] != '.'; ++stemLength) {
  }
  for (i = 0; i <= at; ++i) pattern[i] = folder[i];
#ifdef CONFORM_FAULT_DELETE_NON_ECI
  if (!Append(pattern, sizeof pattern, &at, "*")) return 0;
#else
  if (!Append(pattern, sizeof pattern, &at, "*.ECI")) return 0;
#endif
  search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    int stale = 0;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
#ifndef CONFORM_FAULT_DELETE_NON_ECI
    if (!EndsWithEci(found.cFileName)) continue;
#endif
    for (i = 0; i < stemLength; ++i) {
      if (found.cFileName[i] != stem[i]) stale = 1;
    }
    if (stale) {
      size_t v = 0;
      if (Append(victim, sizeof victim, &v, folder) &&
          Append(victim, sizeof victim, &v, found.cFileName)) {
        DeleteFileA(victim);
      }
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return 0;
}

/* ---- pragma check: one record for a text holding "MIN=", none otherwise ---- */

#ifdef CONFORM_FAULT_RECORDS_OVERFLOW
static int Contains(const char* text, const char* part) {
  size_t i, j;
  for (i = 0; text[i] != '\0'; ++i) {
    for (j = 0; part[j] != '\0' && text[i + j] == part[j]; ++j) {
    }
    if (part[j] == '\0') return 1;
  }
  return 0;
}
#endif

int32_t __cdecl HDllCheckPragma(intptr_t a1, intptr_t a2, intptr_t a3, const char* text,
                                int32_t* count, PragmaMessage* records) {
  static const char kMessage[] = "MIN= seen";
  size_t i, n;
  (void)a1;
  (void)a2;
  (void)a3;
  if (count == NULL || records == NULL) return 1;
  *count = 0;
  if (text == NULL) return 1;
#ifdef CONFORM_FAULT_PRAGMA_UPPER
  /* Raised to upper case in place, in the host's text. */
  for (i = 0; text[i] != '\0'; ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') ((char*)text)[i] = (char)(text[i] - 'a' + 'A');
  }
#endif
#ifdef CONFORM_FAULT_RECORDS_OVERFLOW
  /* One record for every key, however many the host has room for. */
  if (Contains(text, "MaxIntern=")) {
    for (i = 0; i <= PLCHOOK_PRAGMA_MAX_MESSAGES; ++i) {
      records[i].code = 6;
      records[i].flag = 1;
      records[i].text[0] = '\0';
    }
    *count = PLCHOOK_PRAGMA_MAX_MESSAGES;
    return 0;
  }
#endif
  n = Length(text);
#ifdef CONFORM_FAULT_TEXT_OVERREAD
  if (n > 0 && text[n + 1] == '\x7F') return 1;
#endif
  for (i = 0; i + 4 <= n; ++i) {
    if (text[i] == 'M' && text[i + 1] == 'I' && text[i + 2] == 'N' && text[i + 3] == '=') break;
  }
  if (i + 4 > n) return 1;
  records[0].code = 6;
  records[0].flag = 1;
  for (i = 0; i < sizeof kMessage; ++i) records[0].text[i] = kMessage[i];
#ifdef CONFORM_FAULT_RECORD_OVERRUN
  records[0].text[sizeof kMessage] = '\0';
#endif
  *count = 1;
#ifdef CONFORM_FAULT_DIRECTION_FLAG
  __asm__ volatile("std");
#endif
  return 0;
}

/* ---- address offset ---- */

int32_t __cdecl HDllGetIECAddressOffsetEx(intptr_t a1, intptr_t a2, uint32_t letter, intptr_t a4,
                                          intptr_t a5, const uint16_t* c, intptr_t a7, int32_t flag,
                                          intptr_t a9, int32_t* offset) {
  (void)a1;
  (void)a2;
  (void)a4;
  (void)a5;
  (void)a7;
  (void)a9;
#ifdef CONFORM_FAULT_SLOW
  /* Slow, never stuck: a second by the clock for each double word, ten times what a host's window
     can bear, however busy the machine. */
  if ((letter & 0xFF) == 'D') {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 1000) Sleep(50);
  }
#endif
  switch ((char)(letter & 0xFF)) {
    case 'B':
      *offset = c[0];
      break;
    case 'W':
      *offset = flag ? c[0] : c[0] * 2;
      break;
    case 'D':
      *offset = flag ? c[0] : c[0] * 4;
      break;
    default:
#ifdef CONFORM_FAULT_HANG
      if ((letter & 0xFF) == 'L') {
        for (;;) Sleep(1000);
      }
#endif
      *offset = (int32_t)c[0] * 8 + c[1];
  }
  return 1;
}

/* ---- box properties ---- */

static const char* pBoxText;

static void WaitForEditor(HANDLE process) {
  int quit = 0;
  WPARAM code = 0;
  MSG message;
  while (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
    if (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = 1;
        code = message.wParam;
      } else {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      continue;
    }
#ifndef CONFORM_FAULT_SPIN
    MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
#endif
  }
  if (quit) PostQuitMessage((int)code);
}

static HANDLE OpenEdited(void) {
  return CreateFileA("tmp.xml", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
}

int32_t __cdecl HDllBoxProperties(intptr_t a1, intptr_t a2, const char* text, char* buffer,
                                  int32_t* size) {
  HANDLE file;
  DWORD length, done = 0;
  (void)a1;
  (void)a2;
  if (buffer != NULL) {
    int32_t n;
#ifdef CONFORM_FAULT_NULL_CRASH
    if (Length(text) == 0) return 0;
#endif
    if (text == NULL || text != pBoxText || size == NULL || *size < 1) return 0;
    file = OpenEdited();
    if (file == INVALID_HANDLE_VALUE) return 2;
    length = GetFileSize(file, NULL);
    n = (int32_t)length < *size - 1 ? (int32_t)length : *size - 1;
    if (!ReadFile(file, buffer, (DWORD)n, &done, NULL)) done = 0;
    buffer[done] = '\0';
    CloseHandle(file);
    return 1;
  }
  if (text == NULL || size == NULL) return 0;
  pBoxText = text;
  file = CreateFileA("tmp.xml", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  WriteFile(file, text, (DWORD)Length(text), &done, NULL);
  CloseHandle(file);
  {
    STARTUPINFOA startup;
    PROCESS_INFORMATION started;
    char commandLine[] = "notepad.exe tmp.xml";
    GetStartupInfoA(&startup);
    if (!CreateProcessA(NULL, commandLine, NULL, NULL, FALSE,
                        CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS, NULL, NULL, &startup,
                        &started)) {
      return 2;
    }
    WaitForEditor(started.hProcess);
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
  }
  file = OpenEdited();
  if (file == INVALID_HANDLE_VALUE) return 2;
  length = GetFileSize(file, NULL);
  CloseHandle(file);
  *size = (int32_t)length + 1;
  return 1;
}

/* ---- parameter manager ---- */

static BSTR dialogResult;

long __cdecl HDllParameterManagerHasOEMInput(char* a1, char* type) {
  (void)a1;
#ifdef CONFORM_FAULT_CLOBBER_EBX
  /* EBX changed behind the compiler's back: the caller's value is lost. */
  __asm__ volatile("movl $0x12345678, %%ebx" : : :);
#endif
  return type != NULL && (type[0] | 0x20) == 'v';
}

typedef int32_t(__cdecl* ShowDialogFn)(char*, char*, BSTR*);

long __cdecl HDllParameterManagerOEMInput(HWND owner, unsigned long a2, char* a3, char* a4,
                                          char* text1, char* text2, char** result) {
  HMODULE library;
  ShowDialogFn show;
  int32_t answer;
  (void)a2;
  (void)a3;
  (void)a4;
  if (dialogResult != NULL) {
    SysFreeString(dialogResult);
    dialogResult = NULL;
  }
  library = LoadLibraryA("ParameterManager.dll");
  if (library == NULL) {
    MessageBoxA(owner, "Could not load library 'ParameterManager.dll' !", "Error", MB_ICONERROR);
    return 2;
  }
  show = (ShowDialogFn)(void (*)(void))GetProcAddress(library, "ShowDialog");
  if (show == NULL) {
    FreeLibrary(library);
    MessageBoxA(owner, "Could not get ProcAddress 'ShowDialog' !", "Error", MB_ICONERROR);
    return 2;
  }
  answer = show(text1, text2, &dialogResult);
  if (answer == 1 && result != NULL) *result = (char*)dialogResult;
  FreeLibrary(library);
  return answer;
}
