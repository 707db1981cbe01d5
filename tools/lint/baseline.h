#ifndef PLCHOOK_LINT_BASELINE_H
#define PLCHOOK_LINT_BASELINE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plchook::lint {

// A finding a baseline holds: where it is (its file relative to the baseline's own folder,
// '/'-separated and escaped as DisplayName), its rule id and a fingerprint that does not change
// with its line.
struct BaselineEntry {
  std::string file;
  std::string rule;
  std::string fingerprint;  // 16 lower-case hex digits

  bool operator<(const BaselineEntry& other) const;
};

// The form WriteBaseline writes. Version 1, of the previous release, named files relative to the
// folder the run was given (or the current folder, for a file named itself) and fingerprinted
// the pragma's text byte for byte.
constexpr long kBaselineVersion = 2;

// The hash of a pragma's text that its findings' fingerprints start from. Whitespace outside
// quoted values does not count, but for one space between two words: a pragma re-indented, or
// its lines joined or split between tokens, keeps its fingerprints. Line ends never count.
std::uint64_t PragmaTextHash(std::string_view text);
// The same as version 1 made it: every byte of the text but CR.
std::uint64_t PragmaTextHashVersion1(std::string_view text);
// A pragma's fingerprint: its text's hash and which occurrence of that text in the file it is.
std::uint64_t PragmaFingerprint(std::uint64_t textHash, std::uint32_t occurrence);

// The fingerprint of a finding from its pragma's (Finding::fingerprint) and its rule id.
std::string BaselineFingerprint(std::uint64_t pragma, std::string_view rule);
// The same as the number whose 16 hex digits it is.
std::uint64_t BaselineFingerprintValue(std::uint64_t pragma, std::string_view rule);
// The number a fingerprint's 16 hex digits stand for; false when they are not that.
bool ParseBaselineFingerprint(std::string_view digits, std::uint64_t& value);

// Where a file or folder is, the same however it was named: its absolute path (as the platform
// makes it), '/'-separated, escaped as DisplayName, without empty or "." segments and with ".."
// taken back. It begins with its root: "/", a drive ("C:/") or "//" (a share).
std::string BaselinePlace(std::string_view absolutePath);
// The place of `relative` (a baseline's name, escaped) seen from the folder whose place `folder`
// is; a name that is absolute itself stands alone.
std::string JoinedPlace(std::string_view folder, std::string_view relative);
// `place` seen from the folder whose place `folder` is: "../" for each of the folder's segments
// it does not share. A place on another root than the folder's stays as it is.
std::string RelativePlace(std::string_view folder, std::string_view place);
// The folder a place is in.
std::string FolderOfPlace(std::string_view place);
// Whether `place` lies inside the folder whose place `folder` is.
bool IsInsidePlace(std::string_view folder, std::string_view place);
// The path a place names, to hand to the platform: the escaped bytes back as they were.
std::string PathOfPlace(std::string_view place);

// {"version": 2, "findings": [{"file", "rule", "fingerprint"}, ...]}, sorted, one entry a line.
std::string WriteBaseline(std::vector<BaselineEntry> entries);
// Reads what WriteBaseline wrote, or version 1 (other members are passed over); `version` is
// the file's. Returns why it is no baseline, empty when it is one.
std::string ReadBaseline(std::string_view text, std::vector<BaselineEntry>& entries, long& version);

}  // namespace plchook::lint

#endif
