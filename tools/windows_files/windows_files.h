#ifndef PLCHOOK_WINDOWS_FILES_H
#define PLCHOOK_WINDOWS_FILES_H

// The lint's files on Windows. Paths come and go as UTF-8 (WTF-8 for names with a lone
// surrogate), "/" and "\" alike; a path too long for the plain calls is given to the system
// whole, as a \\?\ path.

#include <memory>
#include <string>
#include <string_view>

#include "lint_run.h"

namespace plchook::windows_files {

// The UTF-16 path the wide calls take for `path`.
std::wstring WidePath(const std::string& path);

// Whether a source of 1 MiB or more open as `file` (a HANDLE) is mapped: only on a local fixed
// drive. Elsewhere a page that cannot be read in (a lost network, a pulled medium, a file another
// machine cuts short) would be an in-page error that ends the process, where a read fails and says
// why; such a file is read whole.
bool MapsFileOn(void* file);

// Sources and baselines: listed with FindFirstFileW (a linked folder or a junction counts as a
// folder, followed by the rule of links on Linux, and the run walks each real one once, by
// Identity), read whole, or mapped from 1 MiB (see MapsFileOn),
// and written through a ReplacingFile. Read and Identity may be called on several threads.
class WindowsFiles final : public lint::SourceFiles {
 public:
  bool IsDirectory(const std::string& path) override;
  bool List(const std::string& folder, lint::FolderListing& listing, std::string& reason) override;
  std::string Identity(const std::string& path) override;
  bool Read(const std::string& path, lint::SourceText& content, std::string& reason) override;
  bool Write(const std::string& path, std::string_view bytes, std::string& reason) override;
  // A file is made beside it and taken away again.
  bool CanWrite(const std::string& path, std::string& reason) override;
  // GetFullPathNameW's: from the drive or share, "\" only, "." and ".." resolved.
  std::string Absolute(const std::string& path) override;
  // GetFinalPathNameByHandleW's, upper-cased: links and junctions resolved, one form however the
  // folder is named.
  std::string RealFolder(const std::string& path) override;
};

// A file made whole or not at all: its bytes go to a new file beside it, which Commit flushes and
// puts in its place (ReplaceFileW, which keeps the old file's attributes and security, or
// MoveFileExW when there was none). Until then the old file stands as it was; a ReplacingFile
// not committed leaves nothing behind.
class ReplacingFile {
 public:
  explicit ReplacingFile(std::string path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // False with the reason when the bytes could not be written.
  bool Write(std::string_view bytes, std::string& reason);
  // False with the reason when the file could not be put in its place (it then stays as it was).
  bool Commit(std::string& reason);

 private:
  struct Temporary;
  std::string path_;
  std::unique_ptr<Temporary> temporary_;
  bool failed_ = false;
};

// All of `bytes` to a standard stream (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE): bytes to a file or
// pipe, characters to a console, whose code page would garble UTF-8; a character split between
// two calls is written whole with the second.
bool WriteStandard(unsigned long which, std::string_view bytes, std::string& reason);

}  // namespace plchook::windows_files

#endif
