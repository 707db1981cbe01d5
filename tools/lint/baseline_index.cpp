#include "baseline_index.h"

#include <algorithm>
#include <map>

#include "lint_options.h"
#include "pragma/rules.h"
#include "report_escapes.h"
#include "source_files.h"

namespace plchook::lint {

namespace {

constexpr const char* kStdinName = "<stdin>";

}  // namespace

std::string BaselineIndex::Load(const LintArguments& args, SourceFiles& files) {
  files_ = &files;
  reading_ = !args.baseline.empty();
  writing_ = !args.writeBaseline.empty();
  if (!Active()) return {};
  const auto folderOf = [&](const std::string& path) {
    return path == "-" ? BaselinePlace(files.Absolute("."))
                       : FolderOfPlace(BaselinePlace(files.Absolute(path)));
  };
  const std::string& source = reading_ ? args.baseline : args.writeBaseline;
  folder_ = folderOf(source);
  writePath_ = args.writeBaseline;
  writeFolder_ = writing_ ? folderOf(writePath_) : folder_;
  for (const std::string& path : args.paths) {
    if (path != "-" && files.IsDirectory(path))
      walked_.push_back(BaselinePlace(files.Absolute(path)));
  }
  // Written without one to read, the baseline replaced keeps its entries of files not read.
  if (!reading_ && (source == "-" || files.Identity(source).empty())) return {};

  SourceText text;
  std::string reason;
  std::vector<BaselineEntry> entries;
  bool empty = false;
  if (!files.Read(source, text, reason)) {
    reason = "cannot read the baseline " + DisplayName(source) + ": " + reason;
  } else {
    empty = text.View().empty();
    reason = ReadBaseline(text.View(), entries, version_);
    if (!reason.empty()) {
      reason = reading_ ? DisplayName(source) + " is no baseline: " + reason
                        : DisplayName(source) +
                              " is no baseline, so --write-baseline does not replace it: " + reason;
    }
  }
  if (!text.Release() && reason.empty()) {
    reason =
        "cannot read the baseline " + DisplayName(source) + ": it was cut short while it was read";
  }
  if (!reading_ && empty) return {};  // an empty file, made to be written: nothing to keep
  if (!reason.empty()) return reason;

  entries_ = std::move(entries);
  unplaced_.assign(entries_.size(), false);
  if (version_ == 1) {
    // Version 1 named a file relative to the folder the run was given, or to the current folder
    // when named itself: each name is taken as the first of those that exists; the others are
    // placed by the first file the run reads whose name ends in theirs.
    std::vector<std::string> bases = walked_;
    bases.push_back(BaselinePlace(files.Absolute(".")));
    std::map<std::string, std::string> names;  // "" when placed nowhere
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      BaselineEntry& entry = entries_[i];
      if (entry.file == kStdinName) continue;
      const auto [found, fresh] = names.emplace(entry.file, std::string());
      for (std::size_t b = 0; fresh && b < bases.size(); ++b) {
        const std::string candidate = JoinedPlace(bases[b], entry.file);
        if (!files.Identity(PathOfPlace(candidate)).empty()) {
          found->second = RelativePlace(folder_, candidate);
          break;
        }
      }
      if (found->second.empty()) {
        unplaced_[i] = true;
        byVersion1Name_[entry.file].push_back(i);
      } else {
        entry.file = found->second;
      }
    }
  }
  met_.assign(entries_.size(), false);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!unplaced_[i]) Index(i);
  }
  return {};
}

void BaselineIndex::Index(std::size_t entry) {
  // Another spelling of a fingerprint is no finding's: that entry stays unmet.
  std::uint64_t value = 0;
  if (reading_ && ParseBaselineFingerprint(entries_[entry].fingerprint, value)) {
    byFile_[entries_[entry].file].emplace(Key(value), entry);
  }
}

std::string BaselineIndex::NameOf(const std::string& path) {
  if (path == "-") return kStdinName;
  std::string name = RelativePlace(folder_, BaselinePlace(files_->Absolute(path)));
  // The longest version-1 name this one ends in is this file's.
  for (std::size_t from = 0; !byVersion1Name_.empty() && from < name.size();) {
    const auto found = byVersion1Name_.find(name.substr(from));
    if (found != byVersion1Name_.end()) {
      for (const std::size_t i : found->second) {
        entries_[i].file = name;
        unplaced_[i] = false;
        Index(i);
      }
      byVersion1Name_.erase(found);
      break;
    }
    from = name.find('/', from);
    from = from == std::string::npos ? name.size() : from + 1;
  }
  return name;
}

bool BaselineIndex::Know(const std::string& name, const Finding& finding) {
  const std::string_view rule = Rules()[finding.rule].id;
  bool known = !reading_;
  if (const auto file = byFile_.find(name); file != byFile_.end()) {
    // The low half of a fingerprint comes from the low half of the pragma's alone: so a
    // version-1 one is found from the half a finding keeps of it.
    const std::uint64_t value = Key(BaselineFingerprintValue(
        Version1() ? finding.version1Fingerprint : finding.fingerprint, rule));
    const auto [begin, end] = file->second.equal_range(value);
    for (auto e = begin; e != end && !known; ++e) {
      if (!met_[e->second] && entries_[e->second].rule == rule) {
        met_[e->second] = true;
        known = true;
      }
    }
  }
  if (known && writing_) {
    written_.push_back({name, std::string(rule), BaselineFingerprint(finding.fingerprint, rule)});
  }
  return known;
}

bool BaselineIndex::Kept(std::size_t entry) {
  // Placed nowhere, a version-1 entry is of a file gone, as that version took it, when the run
  // walked folders as the one that wrote it did.
  if (unplaced_[entry]) return walked_.empty();
  const std::string& name = entries_[entry].file;
  const auto [found, fresh] = kept_.emplace(name, false);
  if (fresh) {
    bool kept = read_.count(name) == 0;
    if (kept && name != kStdinName) {
      // A file gone from a folder the run walked is fixed; one it did not walk says nothing.
      const std::string place = JoinedPlace(folder_, name);
      const bool walked = std::any_of(walked_.begin(), walked_.end(), [&](const std::string& w) {
        return IsInsidePlace(w, place);
      });
      kept = !walked || !files_->Identity(PathOfPlace(place)).empty();
    }
    found->second = kept;
  }
  return found->second;
}

std::vector<std::pair<std::string, std::string>> BaselineIndex::Fixed() {
  std::vector<std::pair<std::string, std::string>> fixed;
  if (!reading_) return fixed;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!met_[i] && !Kept(i)) fixed.emplace_back(entries_[i].file, entries_[i].rule);
  }
  std::sort(fixed.begin(), fixed.end());
  return fixed;
}

std::string BaselineIndex::Rebased(const std::string& name) const {
  if (name == kStdinName || writeFolder_ == folder_) return name;
  return RelativePlace(writeFolder_, JoinedPlace(folder_, name));
}

std::string BaselineIndex::Write(SourceFiles& files) {
  std::vector<BaselineEntry> out = std::move(written_);
  written_.clear();
  std::size_t version1 = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (met_[i] || !Kept(i)) continue;
    if (version_ == 1) {
      ++version1;
    } else {
      out.push_back(entries_[i]);
    }
  }
  if (version1 != 0) {
    // Their fingerprints are of the old form, and only a run that reads their files makes the
    // new ones.
    return "cannot write the baseline " + DisplayName(writePath_) + ": " +
           std::to_string(version1) +
           " of its version-1 entries name files this run did not read; write it again from a "
           "run of the paths it was written with";
  }
  for (BaselineEntry& entry : out) entry.file = Rebased(entry.file);
  std::string reason;
  if (!files.Write(writePath_, WriteBaseline(std::move(out)), reason)) {
    return "cannot write the baseline " + DisplayName(writePath_) + ": " + reason;
  }
  return {};
}

}  // namespace plchook::lint
