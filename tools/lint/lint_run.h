#ifndef PLCHOOK_LINT_LINT_RUN_H
#define PLCHOOK_LINT_LINT_RUN_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lint.h"
#include "report_writers.h"

namespace plchook::lint {

// The text languages' files, as projects export them.
constexpr const char* kDefaultExtensions = "st,il,exp,iec";

// The lint command's arguments, the same in every program that offers it.
struct LintArguments {
  ReportFormat format = DefaultFormat();
  std::string output;  // empty: standard output
  bool nestedComments = false;
  std::string extensionList = kDefaultExtensions;
  std::vector<std::string> extensions{"st", "il", "exp", "iec"};
  std::vector<std::string> paths;  // files, folders and "-" for standard input
  unsigned jobs = 1;               // files linted at once
  // Options only one program has (such as --codepage), with their values.
  std::vector<std::pair<std::string, std::string>> extra;
};

// Reads `args` (options anywhere, `--name value` or `--name=value`, `--` ends the options).
// `extraValued` names the options with a value that the calling program adds. Returns what is
// wrong, empty when nothing is.
std::string ParseLintArguments(const std::vector<std::string>& args,
                               const std::vector<std::string>& extraValued, LintArguments& parsed);

// Why a file that is no regular file is not read.
constexpr const char* kNotRegularFile =
    "not a regular file (a pipe, socket or device), so not opened";

// What a folder holds, by kind; links count as what they lead to.
struct FolderListing {
  std::vector<std::string> files;  // regular files, and links that lead nowhere
  std::vector<std::string> folders;
  std::vector<std::string> others;  // pipes, devices, sockets: reading one could wait for ever
};

// A source's bytes: read into memory, or mapped (and unmapped when done).
class SourceText {
 public:
  SourceText() = default;
  SourceText(const SourceText&) = delete;
  SourceText& operator=(const SourceText&) = delete;
  ~SourceText() { Release(); }

  std::string_view View() const {
    return mapped_ != nullptr ? std::string_view(mapped_, size_) : read_;
  }
  // The bytes as read: View() is them (its capacity is kept from one file to the next).
  std::string& Buffer() {
    Release();
    return read_;
  }
  void Map(const char* data, std::size_t size, void (*unmap)(const char*, std::size_t)) {
    Release();
    mapped_ = data;
    size_ = size;
    unmap_ = unmap;
  }
  void Release() {
    if (mapped_ != nullptr) unmap_(mapped_, size_);
    mapped_ = nullptr;
    read_.clear();
  }

 private:
  std::string read_;
  const char* mapped_ = nullptr;
  std::size_t size_ = 0;
  void (*unmap_)(const char*, std::size_t) = nullptr;
};

// What the platform provides to a lint run. With more than one job, Read is called from several
// threads at once.
class SourceFiles {
 public:
  virtual ~SourceFiles() = default;
  virtual bool IsDirectory(const std::string& path) = 0;
  // The names in `folder`, in any order. False with the reason when it cannot be listed.
  virtual bool List(const std::string& folder, FolderListing& listing, std::string& reason) = 0;
  // What tells one real folder from every other (a link and its target alike); empty when the
  // platform cannot tell.
  virtual std::string FolderIdentity(const std::string& folder) = 0;
  // The whole file, or standard input for "-". False with the reason when it cannot be read.
  virtual bool Read(const std::string& path, SourceText& content, std::string& reason) = 0;
};

// Lints every path: a folder's source files (by extension, any ASCII case) recursively, in name
// order with the folders after the files beside them, following links to folders and walking
// each real folder once. Whatever cannot be read or listed is an error of the run, told to
// `complain` as it is met, as are a source file that is no regular file (never opened) and a
// source the lint cannot check (LintSource), and the rest is still checked. With `args.jobs` above
// one, files are linted on that many threads (the check and the conversions must allow it); each
// file's findings and errors still go to `report`, and to `complain`, in the order one thread
// takes. Returns the run's counts and errors.
LintTotals LintPaths(const LintArguments& args, const LintContext& context, SourceFiles& files,
                     ReportWriter& report, void (*complain)(const std::string& reason));

// The same into one result, whole.
void LintPaths(const LintArguments& args, const LintContext& context, SourceFiles& files,
               LintResult& result, void (*complain)(const std::string& reason));

}  // namespace plchook::lint

#endif
