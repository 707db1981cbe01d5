/*
 * Builds the wording that several report formats share, so that a count or a code reads alike in
 * each. Summary and FixedSummary turn a run's totals into text without a closing line feed, which
 * is left to the caller. AppendCode extends the caller's string, while JsonRuleArray returns a
 * whole document. Nothing is kept between calls.
 */
#include "report_words.h"

#include <charconv>
#include <iterator>

#include "json_emitter.h"
#include "pragma/rules.h"
#include "report_escapes.h"

namespace plchook::lint {

std::string Summary(const LintTotals& totals) {
  std::string out = std::to_string(totals.findings) + " finding(s) in " +
                    std::to_string(totals.pragmas) + " pragma(s) of " +
                    std::to_string(totals.files) + " file(s)";
  // From here on a part is left out when its count is zero, except for the known findings, which a
  // baselined run states even at 0.
  if (totals.suppressed != 0) out += "; " + std::to_string(totals.suppressed) + " suppressed";
  if (totals.passedOver != 0) {
    out += "; " + std::to_string(totals.passedOver) + " XML file(s) passed over (no PLCopen XML)";
  }
  if (totals.baselined) out += "; " + std::to_string(totals.known) + " known (in the baseline)";
  if (!totals.errors.empty()) {
    out += "; " + std::to_string(totals.errors.size()) + " file(s) could not be checked";
  }
  if (!totals.notFollowed.empty()) {
    // Named, a few: a link to /proc in a tree must not make a line of the whole machine.
    out += "; " + std::to_string(totals.notFollowed.size()) +
           " link(s) to folders outside the folders given not followed (--follow-links follows "
           "them): ";
    // With five links, three are named and ` and 2 more` follows.
    for (std::size_t i = 0; i < totals.notFollowed.size() && i < 3; ++i) {
      out += (i == 0 ? "" : ", ") + DisplayName(totals.notFollowed[i]);
    }
    if (totals.notFollowed.size() > 3) {
      out += " and " + std::to_string(totals.notFollowed.size() - 3) + " more";
    }
  }
  return out;
}

std::string FixedSummary(const LintTotals& totals) {
  return std::to_string(totals.fixed.size()) +
         " baselined finding(s) are fixed; write the baseline again to drop them";
}

void AppendCode(std::string& out, std::int32_t code) {
  out += " [code ";
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room.
  // to_chars writes no terminating null: the end is written.ptr.
  char digits[16];
  const auto written = std::to_chars(std::begin(digits), std::end(digits), code);
  out.append(digits, written.ptr);
  out += ']';
}

std::string JsonRuleArray(const char* idKey, const char* summaryKey) {
  std::string out;
  JsonEmitter json(out);
  json.Array(nullptr);
  for (const Rule& rule : Rules()) {
    json.Object(nullptr, JsonEmitter::Layout::kOneLine)
        .String(idKey, rule.id)
        .String(summaryKey, rule.summary)
        .Close();
  }
  json.Close().EndDocument();
  return out;
}

}  // namespace plchook::lint
