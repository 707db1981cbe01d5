#include "baseline_index.h"

#include <algorithm>

namespace plchook::lint {
namespace {

// 16 lower-case hex digits, as BaselineFingerprint writes them.
bool FingerprintValue(std::string_view hex, std::uint64_t& value) {
  if (hex.size() != 16) return false;
  for (const char c : hex) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return true;
}

}  // namespace

void BaselineIndex::Load(std::vector<BaselineEntry> entries) {
  entries_ = std::move(entries);
  met_.assign(entries_.size(), false);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Another spelling of a fingerprint is no finding's: that entry stays unmet.
    std::uint64_t value = 0;
    if (FingerprintValue(entries_[i].fingerprint, value)) {
      byFile_[entries_[i].file].emplace(value, i);
    }
  }
  loaded_ = true;
}

const BaselineIndex::FileEntries* BaselineIndex::EntriesOf(const std::string& file) const {
  const auto found = byFile_.find(file);
  return found == byFile_.end() ? nullptr : &found->second;
}

bool BaselineIndex::Meet(const FileEntries* entries, std::uint64_t fingerprint,
                         std::string_view rule) {
  if (entries == nullptr) return false;
  const auto [begin, end] = entries->equal_range(fingerprint);
  for (auto e = begin; e != end; ++e) {
    if (!met_[e->second] && entries_[e->second].rule == rule) {
      met_[e->second] = true;
      return true;
    }
  }
  return false;
}

std::vector<std::pair<std::string, std::string>> BaselineIndex::Unmet() const {
  std::vector<const BaselineEntry*> unmet;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!met_[i]) unmet.push_back(&entries_[i]);
  }
  std::sort(unmet.begin(), unmet.end(),
            [](const BaselineEntry* a, const BaselineEntry* b) { return *a < *b; });
  std::vector<std::pair<std::string, std::string>> out;
  for (const BaselineEntry* entry : unmet) out.emplace_back(entry->file, entry->rule);
  return out;
}

}  // namespace plchook::lint
