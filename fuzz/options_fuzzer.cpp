// Arbitrary bytes as a lint command line (arguments apart at each NUL): read by the options'
// table, it is the run's arguments, sound, or one reason on one short line in which no value
// from outside can end the line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lint.h"
#include "lint_options.h"
#include "pragma/rules.h"

namespace {

namespace lint = plchook::lint;

bool OneShortLine(const std::string& text) {
  return text.size() <= 1000 && std::none_of(text.begin(), text.end(), [](char c) {
           return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
         });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<lint::LintOption> options = lint::LintOptions();
  options.push_back(lint::CodePageOption());
  options.push_back(lint::JobsOption());
  lint::LintArguments parsed;
  const std::string wrong = lint::ParseLintArguments(args, options, parsed);
  if (!wrong.empty()) {
    if (!OneShortLine(wrong)) std::abort();
    return 0;
  }
  // What a run may take for granted.
  const bool sound = (parsed.listRules || !parsed.paths.empty()) &&
                     std::count(parsed.paths.begin(), parsed.paths.end(), "-") <= 1 &&
                     std::none_of(parsed.paths.begin(), parsed.paths.end(),
                                  [](const std::string& p) { return p.empty(); }) &&
                     parsed.ignored.size() == lint::Rules().size() && !parsed.extensions.empty() &&
                     parsed.jobs >= 1 && parsed.jobs <= 1024 &&
                     (parsed.codePageNumber == 1252 || parsed.codePageNumber == 932);
  if (!sound) std::abort();
  return 0;
}
