#ifndef PLCHOOK_LINT_BASELINE_INDEX_H
#define PLCHOOK_LINT_BASELINE_INDEX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "baseline.h"

namespace plchook::lint {

// A baseline's findings, each as often as it holds it, found by file and fingerprint: a baseline
// of many costs a finding no more than one of few. Each entry is met at most once.
class BaselineIndex {
 public:
  void Load(std::vector<BaselineEntry> entries);
  // Whether a baseline was loaded (one without entries included).
  bool Loaded() const { return loaded_; }

  using FileEntries = std::unordered_multimap<std::uint64_t, std::size_t>;
  // The entries of one file (as BaselinePath names it), or null.
  const FileEntries* EntriesOf(const std::string& file) const;
  // Meets an entry of `rule` with this fingerprint that was not met yet; false when none is left.
  bool Meet(const FileEntries* entries, std::uint64_t fingerprint, std::string_view rule);
  // Those not met, file and rule id, sorted.
  std::vector<std::pair<std::string, std::string>> Unmet() const;

 private:
  std::vector<BaselineEntry> entries_;
  std::vector<bool> met_;
  std::unordered_map<std::string, FileEntries> byFile_;
  bool loaded_ = false;
};

}  // namespace plchook::lint

#endif
