#ifndef PLCHOOK_LINT_SOURCE_FILES_H
#define PLCHOOK_LINT_SOURCE_FILES_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plchook::lint {

// Why a file that is no regular file is not read.
constexpr const char* kNotRegularFile =
    "not a regular file (a pipe, socket or device), so not opened";

// What a folder holds, by kind; links count as what they lead to.
struct FolderListing {
  std::vector<std::string> files;  // regular files, and links that lead nowhere
  std::vector<std::string> folders;
  std::vector<std::string> linkedFolders;  // those of `folders` that are links (or junctions)
  std::vector<std::string> others;  // pipes, devices, sockets: reading one could wait for ever
  // Entries whose kind cannot be told (a link in a folder that may be listed but not entered),
  // with why: each could be a folder of sources, so none is passed over in silence.
  std::vector<std::pair<std::string, std::string>> unknown;
  // The folder's own Identity(), where listing it tells it at no cost; else empty.
  std::string identity;
};

// A source's bytes: read into memory, or mapped (and unmapped when done).
class SourceText {
 public:
  SourceText() = default;
  SourceText(const SourceText&) = delete;
  SourceText& operator=(const SourceText&) = delete;
  ~SourceText() { Release(); }

  std::string_view View() const {
    if (mapped_ != nullptr) return std::string_view(mapped_, mappedSize_);
    return inReserved_ ? std::string_view(reserved_.get(), reservedSize_) : std::string_view(read_);
  }
  // The bytes as read: View() is them (its capacity is kept from one file to the next).
  std::string& Buffer() {
    Release();
    inReserved_ = false;
    read_.clear();
    return read_;
  }
  // Memory for a file of `size` bytes, not zeroed first (a large file would pay for that), kept
  // from one file to the next; View() is its first Fill() bytes.
  char* Reserve(std::size_t size) {
    Release();
    if (size > reservedCapacity_) {
      reserved_.reset(new char[size]);
      reservedCapacity_ = size;
    }
    inReserved_ = true;
    reservedSize_ = 0;
    return reserved_.get();
  }
  void Fill(std::size_t size) { reservedSize_ = size; }
  // A mapping, which `unmap` ends; it says whether every byte was there to the end.
  void Map(const char* data, std::size_t size, bool (*unmap)(const char*, std::size_t)) {
    Release();
    mapped_ = data;
    mappedSize_ = size;
    unmap_ = unmap;
  }
  // Drops the bytes. False when a mapped file was cut short while it was read: what View() gave
  // then was not the file.
  bool Release() {
    bool intact = true;
    if (mapped_ != nullptr) intact = unmap_(mapped_, mappedSize_);
    mapped_ = nullptr;
    read_.clear();
    reservedSize_ = 0;
    return intact;
  }

 private:
  const char* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
  bool (*unmap_)(const char*, std::size_t) = nullptr;
  std::string read_;
  std::unique_ptr<char[]> reserved_;
  std::size_t reservedCapacity_ = 0;
  std::size_t reservedSize_ = 0;
  bool inReserved_ = false;
};

// What the platform provides to a lint run. With more than one job, Read is called from several
// threads at once.
class SourceFiles {
 public:
  virtual ~SourceFiles() = default;
  virtual bool IsDirectory(const std::string& path) = 0;
  // The names in `folder`, in any order. False with the reason when it cannot be listed.
  virtual bool List(const std::string& folder, FolderListing& listing, std::string& reason) = 0;
  // What tells one real file or folder from every other (a link and its target alike), for "-"
  // that of standard input; empty when it does not exist or the platform cannot tell.
  virtual std::string Identity(const std::string& path) = 0;
  // The whole file, or standard input for "-". False with the reason when it cannot be read.
  virtual bool Read(const std::string& path, SourceText& content, std::string& reason) = 0;
  // Makes or replaces the file with `bytes`, whole: written beside it and put in its place only
  // once complete, so that a kill, a full disk or another run writing it at once leaves the old
  // file or the new one, never a part. False with the reason when it cannot (the old one stands).
  virtual bool Write(const std::string& path, std::string_view bytes, std::string& reason) = 0;
  // Whether Write could make the file at `path` (its folder is there and takes a new file), asked
  // before a run does any work. False with the reason when not.
  virtual bool CanWrite(const std::string& path, std::string& reason) = 0;
  // The path from the root of its file system (the current folder's before a relative one), for
  // the names a baseline gives files; called from the run's own thread only. As it is, relative
  // names only meet while the baseline and every path lie below the current folder.
  virtual std::string Absolute(const std::string& path) { return path; }
};

}  // namespace plchook::lint

#endif
