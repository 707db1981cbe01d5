#ifndef PLCHOOK_LINT_BASELINE_H
#define PLCHOOK_LINT_BASELINE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plchook::lint {

// A finding a baseline holds: where it is (relative, '/'-separated, as DisplayName writes it),
// its rule id and a fingerprint that does not change with its line.
struct BaselineEntry {
  std::string file;
  std::string rule;
  std::string fingerprint;  // 16 lower-case hex digits

  bool operator<(const BaselineEntry& other) const;
};

// The fingerprint of a finding from its pragma's (Finding::fingerprint) and its rule id.
std::string BaselineFingerprint(std::uint64_t pragma, std::string_view rule);
// The same as the number whose 16 hex digits it is.
std::uint64_t BaselineFingerprintValue(std::uint64_t pragma, std::string_view rule);

// A path as a baseline names it: relative to `root` (the folder the path was found in, empty for
// a path named itself), '/'-separated, without empty or `.` segments, escaped as DisplayName.
std::string BaselinePath(std::string_view root, std::string_view path);

// {"version": 1, "findings": [{"file", "rule", "fingerprint"}, ...]}, sorted, one entry a line.
std::string WriteBaseline(std::vector<BaselineEntry> entries);
// Reads what WriteBaseline wrote (other members are passed over); returns why it is no baseline,
// empty when it is one.
std::string ReadBaseline(std::string_view text, std::vector<BaselineEntry>& entries);

}  // namespace plchook::lint

#endif
