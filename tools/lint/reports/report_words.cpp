#include "report_words.h"

#include <charconv>
#include <iterator>

namespace plchook::lint {

std::string Summary(const LintTotals& totals) {
  std::string out = std::to_string(totals.findings) + " finding(s) in " +
                    std::to_string(totals.pragmas) + " pragma(s) of " +
                    std::to_string(totals.files) + " file(s)";
  if (totals.suppressed != 0) out += "; " + std::to_string(totals.suppressed) + " suppressed";
  if (totals.passedOver != 0) {
    out += "; " + std::to_string(totals.passedOver) + " XML file(s) passed over (no PLCopen XML)";
  }
  if (totals.baselined) out += "; " + std::to_string(totals.known) + " known (in the baseline)";
  if (!totals.errors.empty()) {
    out += "; " + std::to_string(totals.errors.size()) + " file(s) could not be checked";
  }
  return out;
}

std::string FixedSummary(const LintTotals& totals) {
  return std::to_string(totals.fixed.size()) +
         " baselined finding(s) are fixed; write the baseline again to drop them";
}

void AppendCode(std::string& out, std::int32_t code) {
  out += " [code ";
  char digits[16];
  const auto written = std::to_chars(std::begin(digits), std::end(digits), code);
  out.append(digits, written.ptr);
  out += ']';
}

}  // namespace plchook::lint
