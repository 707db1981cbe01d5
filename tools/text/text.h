#ifndef PLCHOOK_HOST_TEXT_H
#define PLCHOOK_HOST_TEXT_H

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "source_scanner.h"
#include "source_text.h"

#if defined(__clang__)
#define PLCHOOK_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#elif defined(__GNUC__)
#define PLCHOOK_PRINTF_FORMAT __attribute__((format(gnu_printf, 1, 2)))
#else
#define PLCHOOK_PRINTF_FORMAT
#endif

namespace plchook_host {

// Thrown by commands and by the conversions; main prints "plchook-host: <what>" on one line and
// exits with kExitError.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The program speaks UTF-8 inside (WTF-8 where UTF-16 has a lone surrogate); Windows file APIs
// get UTF-16, hooks the ANSI code page.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);
// ANSI code page bytes (the hooks' texts, sources) to UTF-8.
std::string AnsiToUtf8(std::string_view bytes);
// A text for a hook: throws Error naming `what` when a character has no place in the ANSI code
// page (a best-fit substitute would hand the hook another text than the one given).
std::string Utf8ToAnsi(std::string_view text, const char* what);
// The host's code page, into which the lint converts UTF-8 and UTF-16 sources: without best-fit
// substitutes, so a character the code page lacks is told, as the host would not keep it.
plchook::lint::HostCodePage AnsiCodePage();
// The ANSI code page's double-byte characters, for the scanner.
plchook::lint::ScanOptions AnsiScanOptions();

// The words for a Win32 error, on one line.
std::string ErrorText(unsigned long error);

// Binary standard streams, so lines end in LF.
void PrepareStandardStreams();

// UTF-8 text to standard output or error: bytes to a file or pipe, characters to a console
// (whose code page would split a character written in pieces).
void Write(std::FILE* stream, std::string_view utf8);
// printf to standard output, and to standard error.
void Print(const char* format, ...) PLCHOOK_PRINTF_FORMAT;
void PrintError(const char* format, ...) PLCHOOK_PRINTF_FORMAT;

}  // namespace plchook_host

#endif
