#include "box_properties.h"

#include <windows.h>

#include <cstring>

#include "editing/program_search.h"
#include "win32_handles.h"

namespace plchook::editing {
namespace {

constexpr char kFileName[] = "tmp.xml";

// The text pointer of the last edit phase; compared, never read through.
const char* pBoxText = nullptr;

FileHandle OpenEditedFile() noexcept {
  return FileHandle(::CreateFileA(kFileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The file's length, or -1 when it cannot be told or does not fit the host's 32-bit size with
// its terminator.
int32_t LengthOf(const FileHandle& file) noexcept {
  LONG high = 0;
  const DWORD low = ::SetFilePointer(file.get(), 0, &high, FILE_END);
  if (low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR) return -1;
  if (high != 0 || low >= static_cast<DWORD>(INT32_MAX)) return -1;
  return static_cast<int32_t>(low);
}

// Blocks until `process` has ended, keeping the host's windows alive meanwhile. Messages are
// dispatched one at a time with a look at the editor before each, so a queue that never empties (a
// handler that posts to itself again, a window that is never validated) cannot hold the thread
// once the editor has ended; with nothing queued the thread sleeps instead of polling. A WM_QUIT
// taken here is the host's own loop's: it is posted again, with its code, when the wait is over.
void WaitDispatchingMessages(HANDLE process) noexcept {
  bool quitTaken = false;
  int exitCode = 0;
  while (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
    MSG message;
    if (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quitTaken = true;
        exitCode = static_cast<int>(message.wParam);
      } else {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
      }
      continue;
    }
    // The queue was empty at the look above; anything that comes after it wakes this wait.
    const DWORD woke = ::MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
    if (woke == WAIT_FAILED) {
      // Not seen with a valid handle; waiting without messages still keeps the promise that the
      // text is read only after the editor has ended.
      ::WaitForSingleObject(process, INFINITE);
      break;
    }
  }
  if (quitTaken) ::PostQuitMessage(exitCode);
}

}  // namespace

int32_t EditBoxText(const char* text, int32_t* size) noexcept {
  pBoxText = text;
  bool written = false;
  {
    FileHandle file(::CreateFileA(kFileName, GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return kBoxNothingDone;
    const DWORD length = static_cast<DWORD>(std::strlen(text));
    DWORD dwBytesWritten = 0;
    written =
        ::WriteFile(file.get(), text, length, &dwBytesWritten, nullptr) && dwBytesWritten == length;
  }
  // An editor opened on part of the text would hand back only that part, and the rest would be
  // lost: no editor, and no cut-off file for a fetch to find.
  if (!written) {
    ::DeleteFileA(kFileName);
    return kBoxNothingDone;
  }

  // Started by its full path: a command search would look in the current directory, where
  // tmp.xml goes and whatever came with the host's project lies. The command line stays as it is.
  char editorPath[kFoundPathSize];
  if (!FindOutsideCurrentDirectory("notepad.exe", editorPath)) return kBoxFailed;
  STARTUPINFOA startupInfo;
  ::GetStartupInfoA(&startupInfo);
  // CreateProcessA may write into the command line.
  char commandLine[] = "notepad.exe tmp.xml";
  PROCESS_INFORMATION started = {};
  if (!::CreateProcessA(editorPath, commandLine, nullptr, nullptr, FALSE,
                        CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                        &startupInfo, &started)) {
    return kBoxFailed;
  }
  {
    const Process editor(started);
    WaitDispatchingMessages(editor.process());
  }

  const FileHandle edited = OpenEditedFile();
  if (!edited) return kBoxFailed;
  const int32_t length = LengthOf(edited);
  if (length < 0) return kBoxFailed;
  *size = length + 1;
  return kBoxDone;
}

int32_t FetchBoxText(const char* text, char* buffer, int32_t size) noexcept {
  if (text != pBoxText) return kBoxNothingDone;
  if (size < 1) return kBoxNothingDone;
  const FileHandle edited = OpenEditedFile();
  const int32_t length = edited ? LengthOf(edited) : -1;
  if (length < 0 || ::SetFilePointer(edited.get(), 0, nullptr, FILE_BEGIN) != 0) {
    buffer[0] = '\0';
    return kBoxFailed;
  }
  const int32_t n = length < size - 1 ? length : size - 1;
  DWORD dwRead = 0;
  if (!::ReadFile(edited.get(), buffer, static_cast<DWORD>(n), &dwRead, nullptr)) dwRead = 0;
  // A file cut short since it was measured leaves no stale bytes in the host's text.
  if (dwRead < static_cast<DWORD>(n)) std::memset(buffer + dwRead, 0, n - dwRead);
  buffer[n] = '\0';
  return kBoxDone;
}

}  // namespace plchook::editing
