#ifndef PLCHOOK_LINT_PROGRAM_REPLACING_FILE_H
#define PLCHOOK_LINT_PROGRAM_REPLACING_FILE_H

#include <string>
#include <string_view>

namespace plchook::lint_program {

// A file made whole or not at all, on POSIX systems: its bytes go to a new file beside it
// (`PATH.plchook-PID-N.tmp`, in the same folder so that one rename replaces it), which Commit
// flushes and renames over it. Until then the old file stands as it was, for readers, a kill or
// a full disk alike; a ReplacingFile not committed takes its new file away. A link is followed:
// the file it leads to is replaced, with that file's permissions. A target that is no regular
// file (a device, a pipe) is written as it is, since nothing could replace it.
class ReplacingFile {
 public:
  explicit ReplacingFile(std::string path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // False with the reason when the bytes could not be written; then nothing more is.
  bool Write(std::string_view bytes, std::string& reason);
  // False with the reason when the file could not be put in its place (it then stays as it was).
  bool Commit(std::string& reason);

 private:
  bool Open(std::string& reason);

  std::string path_;       // the target, or the file a link of that name leads to
  std::string temporary_;  // empty: writing to the target itself
  int fd_ = -1;
  bool failed_ = false;
};

// Whether a file can be made at `path`: its folder is there and takes a new file (one is made
// and removed), or it is a file that is no regular file and can be opened for writing. False with
// the reason when not.
bool CanReplace(const std::string& path, std::string& reason);

}  // namespace plchook::lint_program

#endif
