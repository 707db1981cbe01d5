#ifndef PLCHOOK_LINT_LINT_RUN_H
#define PLCHOOK_LINT_LINT_RUN_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lint.h"
#include "report_writers.h"
#include "source_kinds.h"

namespace plchook::lint {

// The lint command's arguments, the same in every program that offers it.
struct LintArguments {
  ReportFormat format = DefaultFormat();
  std::string output;  // empty: standard output
  bool nestedComments = false;
  // --nested-comments or --no-nested-comments was given: an export's header does not decide.
  bool nestingGiven = false;
  EncodingChoice encoding = EncodingChoice::Auto;
  // What UTF-8 and UTF-16 sources are converted to, as the host holds its text: set by the
  // program (no character past ASCII is held without it).
  HostCodePage codePage;
  std::string extensionList = DefaultExtensionList();
  std::vector<std::string> extensions = DefaultExtensions();
  std::vector<std::string> paths;  // files, folders and "-" for standard input
  unsigned jobs = 1;               // files linted at once
  std::vector<bool> ignored;       // by index into Rules(), from --select and --ignore
  bool listRules = false;
  std::string baseline;  // read: its findings are known, left out of the report
  // Written with the run's findings, which are then known; with `baseline`, with those of its
  // findings the run met.
  std::string writeBaseline;
  // Options only one program has (such as --codepage), with their values.
  std::vector<std::pair<std::string, std::string>> extra;
};

// The help of the options above that every program shares, from column 2, values at column 21,
// lines no longer than 92.
extern const char kLintOptionsHelp[];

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
    if (mapped_ != nullptr) return std::string_view(mapped_, mappedSize_);
    return inRoom_ ? std::string_view(room_.get(), roomSize_) : std::string_view(read_);
  }
  // The bytes as read: View() is them (its capacity is kept from one file to the next).
  std::string& Buffer() {
    Release();
    inRoom_ = false;
    read_.clear();
    return read_;
  }
  // Room for a file of `size` bytes, not zeroed first (a large file would pay for that), kept
  // from one file to the next; View() is its first Fill() bytes.
  char* Room(std::size_t size) {
    Release();
    if (size > roomCapacity_) {
      room_.reset(new char[size]);
      roomCapacity_ = size;
    }
    inRoom_ = true;
    roomSize_ = 0;
    return room_.get();
  }
  void Fill(std::size_t size) { roomSize_ = size; }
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
    roomSize_ = 0;
    return intact;
  }

 private:
  const char* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
  bool (*unmap_)(const char*, std::size_t) = nullptr;
  std::string read_;
  std::unique_ptr<char[]> room_;
  std::size_t roomCapacity_ = 0;
  std::size_t roomSize_ = 0;
  bool inRoom_ = false;
};

// What the platform provides to a lint run. With more than one job, Read is called from several
// threads at once.
class SourceFiles {
 public:
  virtual ~SourceFiles() = default;
  virtual bool IsDirectory(const std::string& path) = 0;
  // The names in `folder`, in any order. False with the reason when it cannot be listed.
  virtual bool List(const std::string& folder, FolderListing& listing, std::string& reason) = 0;
  // What tells one real file or folder from every other (a link and its target alike); empty
  // when it does not exist or the platform cannot tell.
  virtual std::string Identity(const std::string& path) = 0;
  // The whole file, or standard input for "-". False with the reason when it cannot be read.
  virtual bool Read(const std::string& path, SourceText& content, std::string& reason) = 0;
  // Makes or replaces the file with `bytes`. False with the reason when it cannot.
  virtual bool Write(const std::string& path, std::string_view bytes, std::string& reason) = 0;
  // The path from the root of its file system (the current folder's before a relative one), for
  // the names a baseline gives files; called from the run's own thread only. As it is, relative
  // names only meet while the baseline and every path lie below the current folder.
  virtual std::string Absolute(const std::string& path) { return path; }
};

// Lints every path: a folder's source files (by extension, any ASCII case) recursively, in name
// order with the folders after the files beside them, following links to folders and walking
// each real folder once. Whatever cannot be read or listed is an error of the run, told to
// `complain` as it is met, as are a source file that is no regular file (never opened) and a
// source the lint cannot check (LintSource), and the rest is still checked. With `args.jobs` above
// one, files are linted on that many threads (the check and the conversions must allow it); each
// file's findings and errors still go to `report`, and to `complain`, in the order one thread
// takes. When `args.output` is one of the sources, nothing is linted: the report, written as it
// goes, would overwrite that source before it is read; the result is `refused`, told to
// `complain`, and the caller writes no report; so it is when `args.baseline` cannot be read or is
// no baseline. Findings of ignored rules are not made; suppressed ones go to `report` marked so;
// those of the baseline (or of the one written, without one to read) are left out and counted,
// as are the baseline's entries that the run did not meet. Returns the run's counts and errors.
LintTotals LintPaths(const LintArguments& args, const LintContext& context, SourceFiles& files,
                     ReportWriter& report, void (*complain)(const std::string& reason));

// The same into one result, whole.
void LintPaths(const LintArguments& args, const LintContext& context, SourceFiles& files,
               LintResult& result, void (*complain)(const std::string& reason));

}  // namespace plchook::lint

#endif
