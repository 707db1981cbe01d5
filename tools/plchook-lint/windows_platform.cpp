// plchook-lint's system on Windows: the wide file calls (tools/windows_files), UTF-16 arguments,
// characters to a console.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"
#include "text.h"
#include "windows_files.h"

namespace plchook::lint_program {

void PreparePlatform() {
  // LF line ends, as the reports are written; no dialog when a drive has no medium.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  ::SetErrorMode(SEM_FAILCRITICALERRORS);
}

lint::SourceFiles& Files() {
  static windows_files::WindowsFiles files;
  return files;
}

bool WriteStandardOutput(std::string_view bytes, std::string& reason) {
  std::fflush(stdout);  // --help and --version go through stdio
  return windows_files::WriteStandard(STD_OUTPUT_HANDLE, bytes, reason);
}

void WriteStandardError(std::string_view line) {
  std::string reason;
  windows_files::WriteStandard(STD_ERROR_HANDLE, std::string(line) + "\n", reason);
}

}  // namespace plchook::lint_program

int wmain(int argc, wchar_t** argv) {
  plchook::lint_program::PreparePlatform();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(plchook_host::WideToUtf8(argv[i]));
  return plchook::lint_program::Main(args);
}
