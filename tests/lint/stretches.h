// A source linted whole and in stretches (and parts), each told as one string of every field of
// every finding: the stretches' test and fuzzer hold the two to each other.
#ifndef PLCHOOK_TESTS_LINT_STRETCHES_H
#define PLCHOOK_TESTS_LINT_STRETCHES_H

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lint.h"
#include "pragma/checker.h"
#include "pragma/rules.h"

namespace plchook_test {

namespace lint = plchook::lint;

inline std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

inline lint::LintContext StretchContext(bool nested) {
  lint::LintContext context{plchook::pragma::CheckPragma, Latin1ToUtf8, {}};
  context.scan.nestedComments = nested;
  return context;
}

// Runs the tasks last first, or each on a thread of its own.
inline lint::Parallel Lender(std::size_t width, bool threads) {
  return {width, [threads](std::size_t count, const std::function<void(std::size_t)>& task) {
            if (!threads) {
              for (std::size_t i = count; i-- > 0;) task(i);
              return;
            }
            std::vector<std::thread> running;
            for (std::size_t i = 0; i < count; ++i) running.emplace_back(task, i);
            for (std::thread& t : running) t.join();
          }};
}

// Every field of every finding, the counts and the texts, as one string to compare.
inline std::string Describe(const lint::LintResult& result) {
  std::string out = std::to_string(result.files) + " files, " + std::to_string(result.pragmas) +
                    " pragmas, " + std::to_string(result.errors.size()) + " errors\n";
  for (const lint::Finding& f : result.findings) {
    out += result.File(f) + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ":" +
           std::to_string(f.unicodeColumn) + " " + std::string(lint::Rules()[f.rule].id) + " " +
           std::to_string(f.code) + " #" + std::to_string(f.fingerprint) +
           (f.suppressed ? " suppressed " : " ") + std::string(result.Message(f)) + " | " +
           std::string(result.Record(f)) + "\n";
  }
  return out;
}

struct Cutting {
  std::size_t bytes;  // the least stretch
  std::size_t width;  // stretches at most
  bool threads;
  std::size_t partFindings = 1024;
  bool fingerprints = false;  // as a baseline asks
};

inline std::string Whole(std::string_view source, bool nested, bool fingerprints) {
  lint::LintChoices choices;
  choices.fingerprints = fingerprints;
  lint::LintResult result;
  lint::LintScratch scratch;
  lint::LintSource("s.st", source, StretchContext(nested), choices, result, scratch);
  return Describe(result);
}

inline std::string InStretches(std::string_view source, bool nested, const Cutting& cutting,
                               std::size_t* partCount = nullptr) {
  const lint::Parallel lender = Lender(cutting.width, cutting.threads);
  lint::LintChoices choices;
  choices.parallel = &lender;
  choices.stretchBytes = cutting.bytes;
  choices.partFindings = cutting.partFindings;
  choices.fingerprints = cutting.fingerprints;
  std::vector<lint::LintResult> parts;
  lint::LintScratch scratch;
  lint::LintSource("s.st", source, StretchContext(nested), choices, parts, scratch);
  if (partCount != nullptr) *partCount = parts.size();
  lint::LintResult result;
  for (const lint::LintResult& part : parts) result.Append(part);
  return Describe(result);
}

}  // namespace plchook_test

#endif
