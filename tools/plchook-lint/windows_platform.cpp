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

// Written whole or not at all: the report replaces the file only once it is complete.
struct ReportFile::Handle {
  explicit Handle(const std::string& path) : file(path) {}
  windows_files::ReplacingFile file;
};

ReportFile::ReportFile(std::string path) : path_(std::move(path)) {}

ReportFile::~ReportFile() = default;

bool ReportFile::Write(std::string_view piece, std::string& reason) {
  if (!handle_) handle_ = std::make_unique<Handle>(path_);
  return handle_->file.Write(piece, reason);
}

bool ReportFile::Close(std::string& reason) {
  if (!handle_) handle_ = std::make_unique<Handle>(path_);
  return handle_->file.Commit(reason);
}

}  // namespace plchook::lint_program

int wmain(int argc, wchar_t** argv) {
  plchook::lint_program::PreparePlatform();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(plchook_host::WideToUtf8(argv[i]));
  return plchook::lint_program::Main(args);
}
