#ifndef PLCHOOK_HOST_TEXT_H
#define PLCHOOK_HOST_TEXT_H

#include <string>
#include <string_view>

#include "source_scanner.h"

namespace plchook_host {

// The program speaks UTF-8 inside; Windows file APIs get UTF-16, hooks the ANSI code page.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);
// ANSI code page bytes (the hooks' texts, sources) to UTF-8.
std::string AnsiToUtf8(std::string_view bytes);
// A text for a hook: throws Error naming `what` when a character has no place in the ANSI code
// page (a best-fit substitute would hand the hook another text than the one given).
std::string Utf8ToAnsi(std::string_view text, const char* what);
// The ANSI code page's lead bytes, for the scanner.
plchook::lint::ScanOptions AnsiScanOptions();

// The words for a Win32 error, on one line.
std::string ErrorText(unsigned long error);

// Writes UTF-8 to stdout, or the console's UTF-8 when stdout is one; LF line ends.
void PrepareStandardStreams();

}  // namespace plchook_host

#endif
