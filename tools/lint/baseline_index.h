#ifndef PLCHOOK_LINT_BASELINE_INDEX_H
#define PLCHOOK_LINT_BASELINE_INDEX_H

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "baseline.h"
#include "lint.h"

namespace plchook::lint {

class SourceFiles;
struct LintArguments;

// What a run knows of its baselines: the entries of the one it reads, each found by file and
// fingerprint and met at most once, or, when it only writes one, those of the file it replaces;
// and which files the run read, since only their entries can be met or fixed. Names are relative
// to the baseline's folder, so that a run from any folder, of any of the files, meets the same
// entries.
class BaselineIndex {
 public:
  // Reads what `args` names: --baseline, and the file --write-baseline replaces when it exists.
  // Returns why the run cannot go on (one line), empty when it can.
  std::string Load(const LintArguments& args, SourceFiles& files);

  // Findings need fingerprints: a baseline is read or written.
  bool Active() const { return reading_ || writing_; }
  // Those of version 1 too: the baseline read is of that form.
  bool Version1() const { return version_ == 1; }

  // The name a baseline gives the file at `path` ("-" is "<stdin>"), once for each file the run
  // meets.
  std::string NameOf(const std::string& path);
  // The run read and linted the file of this name: its entries the run does not meet are fixed.
  void Read(const std::string& name) { read_.insert(name); }
  // Whether a finding of the file `name` is known: an entry of the baseline read meets it, or,
  // with none read, it goes into the one written. Known findings are written.
  bool Know(const std::string& name, const Finding& finding);

  // The entries of the baseline read that the run did not meet although it read their file, or
  // their file is gone from a folder it walked: file and rule id, sorted.
  std::vector<std::pair<std::string, std::string>> Fixed();
  // Writes the baseline --write-baseline names: what is known, and the entries of files the run
  // did not read. Returns why it could not, empty when it did.
  std::string Write(SourceFiles& files);

 private:
  using FileEntries = std::unordered_multimap<std::uint64_t, std::size_t>;
  // The number an entry is found by: its fingerprint, or the low half of a version-1 one.
  std::uint64_t Key(std::uint64_t fingerprint) const {
    return Version1() ? fingerprint & 0xFFFFFFFFu : fingerprint;
  }
  // Whether the entry's file is one the run neither read nor saw gone: then the entry stays.
  bool Kept(std::size_t entry);
  std::string Rebased(const std::string& name) const;
  // Makes an entry one that findings meet.
  void Index(std::size_t entry);

  SourceFiles* files_ = nullptr;
  bool reading_ = false, writing_ = false;
  long version_ = 0;
  std::string writePath_;
  std::string folder_;               // the place names are relative to
  std::string writeFolder_;          // the place the written baseline's names are relative to
  std::vector<std::string> walked_;  // the places of the folders the run was given
  std::vector<BaselineEntry> entries_;
  std::vector<bool> met_;
  std::vector<bool> unplaced_;  // of version 1, and no file found for it yet
  std::unordered_map<std::string, std::vector<std::size_t>> byVersion1Name_;  // unplaced ones
  std::unordered_map<std::string, bool> kept_;  // by file name, once asked
  std::unordered_map<std::string, FileEntries> byFile_;
  std::set<std::string> read_;
  std::vector<BaselineEntry> written_;
};

}  // namespace plchook::lint

#endif
