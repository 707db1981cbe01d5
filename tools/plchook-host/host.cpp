#include "host.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>

#include "image/load_failure.h"
#include "image/pe_file.h"
#include "report_writers.h"
#include "text.h"

namespace plchook_host {
namespace {

// The file LoadLibrary would try for `path`: the path itself, else found on the search path.
std::wstring Located(const std::wstring& path) {
  if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return path;
  wchar_t found[MAX_PATH];
  const DWORD n = ::SearchPathW(nullptr, path.c_str(), nullptr, MAX_PATH, found, nullptr);
  // SearchPathW returns 0 when nothing is found and the size it needs when the buffer is too
  // small. Both cases give an empty string.
  return n > 0 && n < MAX_PATH ? std::wstring(found, n) : std::wstring();
}

}  // namespace

HMODULE HookDll::Module() {
  if (module_) return module_.get();
  const std::wstring wide = Utf8ToWide(path_);
  module_.reset(::LoadLibraryW(wide.c_str()));
  if (module_) {
    // A program loads as a DLL too, and is none: its file says so.
    wchar_t loaded[32768];
    const DWORD n = ::GetModuleFileNameW(module_.get(), loaded, 32768);
    const plchook::conform::PeFile image(std::wstring(loaded, n));
    if (image.problem().empty()) return module_.get();
    module_.reset();
    throw Error("cannot load " + path_ + ": " + image.problem());
  }
  const DWORD error = ::GetLastError();
  const std::wstring file = Located(wide);
  // Its dependencies are searched for as this program's LoadLibrary searches: its own folder
  // first, not the DLL's.
  const std::wstring self = ToolPath();
  const std::string why =
      file.empty() ? "not found"
                   : plchook::conform::LoadFailure(
                         file, error,
                         plchook::conform::DependencyFolders(self.substr(0, self.rfind(L'\\'))));
  throw Error("cannot load " + path_ + ": " + why);
}

std::string HookDll::LoadedPath() {
  wchar_t buffer[32768];
  const DWORD n = ::GetModuleFileNameW(Module(), buffer, 32768);
  return WideToUtf8({buffer, n});
}

std::string HookDll::Version() { return ModuleVersion(Module()); }

// Finds the version resource and scans it for the fixed block. A missing resource or one without
// the signature gives "". A null module means the running program, which ToolVersion relies on.
std::string ModuleVersion(HMODULE module) {
  // The resource of a loaded module is in memory already: kernel32 reads it, no version library.
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO),
                                MAKEINTRESOURCEW(16));  // RT_VERSION
  HGLOBAL loaded = found != nullptr ? ::LoadResource(module, found) : nullptr;
  const auto* data = static_cast<const unsigned char*>(loaded ? ::LockResource(loaded) : nullptr);
  if (data == nullptr) return "";
  const DWORD size = ::SizeofResource(module, found);
  // VS_FIXEDFILEINFO starts with its signature, DWORD-aligned, after the block's key.
  for (DWORD at = 0; at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
    VS_FIXEDFILEINFO info;
    std::memcpy(&info, data + at, sizeof info);
    if (info.dwSignature != 0xFEEF04BD) continue;
    std::string version = std::to_string(HIWORD(info.dwFileVersionMS)) + "." +
                          std::to_string(LOWORD(info.dwFileVersionMS)) + "." +
                          std::to_string(HIWORD(info.dwFileVersionLS));
    if (LOWORD(info.dwFileVersionLS) != 0) {
      version += "." + std::to_string(LOWORD(info.dwFileVersionLS));
    }
    return version;
  }
  return "";
}

std::wstring ToolPath() {
  wchar_t self[32768];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, 32768);
  return std::wstring(self, n);
}

std::string ToolVersion() { return ModuleVersion(nullptr); }

Arguments ParseArguments(const Invocation& call, const std::vector<std::string>& valued,
                         const std::vector<std::string>& flags) {
  Arguments parsed;
  // ParseOptions returns the complaint as text, empty on success. Usage does not return, so
  // callers receive only arguments that parsed.
  const std::string wrong = plchook::lint::ParseOptions(call.args, valued, flags, parsed);
  if (!wrong.empty()) Usage(call, wrong);
  return parsed;
}

void Usage(const Invocation& call, const std::string& why) {
  throw Error(why + "; usage: plchook-host " + call.command.name + " " + call.command.synopsis +
              " (plchook-host " + call.command.name + " --help says more)");
}

long long ParseInteger(const std::string& text, const char* what, long long min, long long max) {
  const auto fail = [&]() -> long long {
    throw Error(std::string(what) + " must be a decimal integer from " + std::to_string(min) +
                " to " + std::to_string(max) + ", not '" + text + "'");
  };
  // A lone "-" keeps i at 0 and is then refused as a non-digit, while empty text fails at the next
  // line. "-007" starts at 1 and gives -7.
  std::size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
  if (i == text.size()) return fail();
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return fail();
    // Tested before the multiplication, so value stays below about 10^12 and cannot overflow a
    // long long however many digits follow.
    if (value > 100000000000LL) return fail();  // beyond every range asked for
    value = value * 10 + (text[i] - '0');
  }
  if (text[0] == '-') value = -value;
  if (value < min || value > max) return fail();
  return value;
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Utf8ToWide(path).c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so without the first
  // test a missing path would count as a directory.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// True for folders as well as files.
bool Exists(const std::string& path) {
  return ::GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadWholeFile(const std::string& path) {
  const auto fail = [&](DWORD error) -> std::string {
    std::string why = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                          ? "no such file"
                          : ErrorText(error);
    throw Error("cannot read " + path + ": " + why);
  };
  // Checked first because CreateFileW, as called below, refuses a folder with an access error,
  // which would hide the real reason.
  if (IsDirectory(path)) throw Error("cannot read " + path + ": it is a directory");
  // Sharing for writing lets a file be read while another program has it open for writing.
  const plchook::FileHandle file(::CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return fail(::GetLastError());
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  for (;;) {
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) {
      return fail(::GetLastError());
    }
    // A successful read of 0 bytes marks the end of the file. An empty file therefore gives an
    // empty string, not an error.
    if (read == 0) break;
    bytes.append(buffer, read);
  }
  return bytes;
}

void WriteOutput(const std::string& report, const std::string& output) {
  if (output.empty()) {
    Write(stdout, report);
    return;
  }
  // CREATE_ALWAYS replaces the content of an existing file, and share mode 0 keeps others from
  // opening it until the handle closes.
  const plchook::FileHandle file(::CreateFileW(Utf8ToWide(output).c_str(), GENERIC_WRITE, 0,
                                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                               nullptr));
  DWORD written = 0;
  if (!file ||
      !::WriteFile(file.get(), report.data(), static_cast<DWORD>(report.size()), &written,
                   nullptr) ||
      written != report.size()) {
    throw Error("cannot write " + plchook::lint::DisplayName(output) + ": " +
                ErrorText(::GetLastError()));
  }
}

std::string ReadStandardInput() {
  // Must come before the first read. In text mode the runtime would turn CR LF into LF and take
  // Ctrl-Z as the end of input.
  _setmode(_fileno(stdin), _O_BINARY);
  return std::string((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
}

}  // namespace plchook_host
