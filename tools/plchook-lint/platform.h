#ifndef PLCHOOK_LINT_PROGRAM_PLATFORM_H
#define PLCHOOK_LINT_PROGRAM_PLATFORM_H

// What plchook-lint asks of its system: posix_platform.cpp and windows_platform.cpp are the two
// answers, and main.cpp, the program, is the same on both. Text in and out is UTF-8; each system
// converts at its edge.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lint_run.h"

namespace plchook::lint_program {

// The program, on its arguments as UTF-8 (after the program's name); returns the exit status.
// Each system's main calls it after PreparePlatform.
int Main(const std::vector<std::string>& args);

// Once, before anything is read or written: binary standard streams, the handler for mapped
// sources cut short.
void PreparePlatform();

// `plchook-lint server ARGS`: the language server on standard input and output, where the build
// has it; returns the exit status.
int RunServer(const std::vector<std::string>& args);

// The sources the run walks and reads, and the baseline it writes.
lint::SourceFiles& Files();

// All of `bytes` to standard output: bytes to a file or pipe, characters to a console (whose code
// page would garble UTF-8). False with the reason when not all could be written.
bool WriteStandardOutput(std::string_view bytes, std::string& reason);
// A line (without its end) to standard error, the same way.
void WriteStandardError(std::string_view line);

// The report file, made at its first piece (or at Close for an empty report), so that the walk,
// which lists the sources first, never takes it for one of them.
class ReportFile {
 public:
  explicit ReportFile(std::string path);
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // False with the reason when the piece could not be written.
  bool Write(std::string_view piece, std::string& reason);
  // The report complete: false with the reason when it could not be.
  bool Close(std::string& reason);

 private:
  struct Handle;
  std::string path_;
  std::unique_ptr<Handle> handle_;
};

}  // namespace plchook::lint_program

#endif
