/*
 * Converts text between UTF-8, the ANSI code page and the system's UTF-16, and writes UTF-8 to the
 * standard streams. UTF-16 is the middle step: ANSI bytes are widened and then encoded as UTF-8,
 * and the way back runs in reverse and throws instead of losing a character. AnsiCodePage and
 * AnsiScanOptions hand the same conversion rules to the lint code as a callback and a table of
 * byte pairs. Print and PrintError format into a string and pass it to Write, which picks the
 * console or the byte stream.
 */
#include "text.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "utf8.h"

namespace plchook_host {
namespace {

std::wstring ToWide(UINT codePage, std::string_view bytes) {
  // The system call rejects a length of zero, so empty input is answered before it.
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  // The first call only measures. The size is passed explicitly, so the bytes need no NUL and the
  // result counts none.
  const int length = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

}  // namespace

// Names with a lone surrogate are valid on Windows: it takes the three bytes WTF-8 gives it, so the
// name round-trips and reports can write those bytes as the escapes of bytes that are not UTF-8.
std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // Only a high surrogate directly followed by a low one is joined: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = U+1F600. Any other surrogate goes to AppendUtf8 as it stands.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
    }
    plchook::lint::AppendUtf8(out, c);
  }
  return out;
}

std::wstring Utf8ToWide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  // The loop has no step of its own: each path must move i forward, the general one through
  // DecodeUtf8, which takes i by reference.
  for (std::size_t i = 0; i < text.size();) {
    // ED followed by A0 to BF is a surrogate in three bytes, the form WideToUtf8 gives a lone one.
    // ED A0 80 becomes 0xD000 | 0x800 | 0 = D800. ED with a second byte below A0 is an ordinary
    // character and is left to DecodeUtf8.
    if (byte(i) == 0xED && i + 2 < text.size() && (byte(i + 1) & 0xE0) == 0xA0 &&
        (byte(i + 2) & 0xC0) == 0x80) {
      out += static_cast<wchar_t>(0xD000 | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu));
      i += 3;
      continue;
    }
    const char32_t c = plchook::lint::DecodeUtf8(text, i);
    if (c > 0xFFFF) {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}

std::string AnsiToUtf8(std::string_view bytes) {
  const int size = static_cast<int>(bytes.size());
  // With MB_ERR_INVALID_CHARS the measuring call fails on malformed input, so this asks whether
  // the whole text is well formed before converting it in one go.
  if (size == 0 ||
      ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0) > 0) {
    return WideToUtf8(ToWide(CP_ACP, bytes));
  }
  // Malformed double-byte text: the system's conversion would swallow the byte after a lead byte
  // that has no valid trail. Each byte that is no character becomes U+FFFD, and nothing else goes.
  std::wstring wide;
  for (int i = 0; i < size;) {
    wchar_t c[2];
    const char* at = bytes.data() + i;
    // A pair counts only if it converts to exactly one unit. Otherwise i moves by one byte, so a
    // space after a stray lead byte is still read in its own right.
    if (i + 1 < size && ::IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(*at)) &&
        ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, at, 2, c, 2) == 1) {
      wide += c[0];
      i += 2;
    } else {
      wide +=
          ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, at, 1, c, 2) == 1 ? c[0] : L'\xFFFD';
      i += 1;
    }
  }
  return WideToUtf8(wide);
}

std::string Utf8ToAnsi(std::string_view text, const char* what) {
  // A UTF-8 ANSI code page writes every character (and refuses the substitution flags).
  if (::GetACP() == CP_UTF8) return std::string(text);
  const std::wstring wide = Utf8ToWide(text);
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  BOOL substituted = FALSE;
  // WC_NO_BEST_FIT_CHARS stops the system from quietly writing a look-alike character; such a case
  // sets the substituted flag and ends in the exception below.
  const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr,
                                           0, nullptr, &substituted);
  std::string out(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, out.data(), length,
                        nullptr, &substituted);
  if (length == 0 || substituted) {
    throw Error(std::string(what) + " '" + std::string(text) +
                "' has characters the ANSI code page (" + std::to_string(::GetACP()) +
                ") cannot write");
  }
  return out;
}

plchook::lint::HostCodePage AnsiCodePage() {
  const UINT number = ::GetACP();
  // The number is captured by value because the callback outlives this call. It returns false,
  // with nothing appended, for a character the code page cannot write.
  return {number, [number](char32_t c, std::string& out) {
            if (number == CP_UTF8) {
              plchook::lint::AppendUtf8(out, c);
              return true;
            }
            wchar_t wide[2];
            int units = 1;
            if (c > 0xFFFF) {
              wide[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
              wide[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
              units = 2;
            } else {
              wide[0] = static_cast<wchar_t>(c);
            }
            char bytes[8];
            BOOL substituted = FALSE;
            const int length = ::WideCharToMultiByte(number, WC_NO_BEST_FIT_CHARS, wide, units,
                                                     bytes, sizeof bytes, nullptr, &substituted);
            if (length <= 0 || substituted) return false;
            out.append(bytes, static_cast<std::size_t>(length));
            return true;
          }};
}

plchook::lint::ScanOptions AnsiScanOptions() {
  plchook::lint::ScanOptions options;
  // The pairs AnsiToUtf8 reads as one character.
  for (unsigned lead = 0x80; lead < 0x100; ++lead) {
    // In a single-byte code page no byte passes this test, so no pair is set.
    if (!::IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(lead))) continue;
    for (unsigned trail = 0; trail < 0x100; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      wchar_t c[2];
      options.pairs[lead][trail] =
          ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, pair, 2, c, 2) == 1;
    }
  }
  return options;
}

std::string ErrorText(unsigned long error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system stores its own buffer's address in text, hence the cast and
  // the LocalFree. IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments are
  // supplied for them.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = length != 0 ? WideToUtf8({text, length}) : std::string();
  if (text != nullptr) ::LocalFree(text);
  while (!out.empty() &&
         (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.')) {
    out.pop_back();
  }
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  // Reached when the system has no message for the number, or when trimming left nothing.
  if (out.empty()) out = "error " + std::to_string(error);
  return out;
}

void PrepareStandardStreams() {
  // Text mode would turn each LF into CR LF on the way out.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

void Write(std::FILE* stream, std::string_view utf8) {
  HANDLE handle = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // This call succeeds only for a console, so it tells one from a file or pipe, which gets the
  // UTF-8 bytes unchanged.
  if (::GetConsoleMode(handle, &mode)) {
    // WriteConsoleW bypasses the stdio buffer; without the flush, text buffered earlier would
    // appear after this one.
    std::fflush(stream);
    const std::wstring wide = Utf8ToWide(utf8);
    DWORD written = 0;
    ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

namespace {

void PrintTo(std::FILE* stream, const char* format, va_list args) {
  va_list again;
  // The measuring call uses up args, so the second pass needs its own copy, taken beforehand.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  // The extra one is room for the NUL, which lands on the string's own terminator. A format error
  // gives a negative length and so an empty text.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  Write(stream, text);
}

}  // namespace

void Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  PrintTo(stdout, format, args);
  va_end(args);
}

void PrintError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  PrintTo(stderr, format, args);
  va_end(args);
}

}  // namespace plchook_host
