#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform.h"

#ifdef _WIN32
#include "windows_files.h"
#else
#include "replacing_file.h"
#endif

namespace plchook::lint_program {

// Written whole or not at all: the report replaces the file only once it is complete, by the
// system's own way of replacing a file.
struct ReportFile::Handle {
#ifdef _WIN32
  using File = windows_files::ReplacingFile;
#else
  using File = ReplacingFile;
#endif
  explicit Handle(const std::string& path) : file(path) {}
  File file;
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
