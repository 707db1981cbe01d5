#include "lint.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "pragma/rules.h"
#include "report_writers.h"
#include "utf8.h"

namespace plchook::lint {
namespace {

// What each record appends to its message.
constexpr std::string_view kQuotedPragma = " (pragma \"";

// The lint's own rules, rows of the check's table in its shape (code 0, no message): first the
// lexical ones in the order of Lexical, then the one that takes the messages the table lacks.
constexpr Rule kLexicalRules[] = {
    {"unclosed-string",
     "UnclosedString",
     0,
     {},
     "A string literal is not closed before the end of its line.",
     "A quote opens a string literal that its line does not close. A quote left over after a "
     "pragma that ends at a '}' inside a quoted value looks the same.",
     "Close the string on the same line ($' and $\" write a quote inside one), or keep '}' out "
     "of quoted pragma values."},
    {"unclosed-comment",
     "UnclosedComment",
     0,
     {},
     "A block comment is not closed before the end of the file.",
     "A comment opened with (* or /* runs to the end of the file, so nothing after it was "
     "checked. Comments do not nest unless --nested-comments is given.",
     "Close the comment with *) or */."},
    {"unclosed-pragma",
     "UnclosedPragma",
     0,
     {},
     "A pragma is not closed before the end of the file.",
     "A '{' opens a pragma that no '}' closes, so it was not checked.",
     "Close the pragma."},
};
static_assert(std::size(kLexicalRules) == static_cast<std::size_t>(Lexical::UnclosedPragma) + 1,
              "a row for each kind of Lexical");
constexpr Rule kUnknownMessage = {"pragma-message",
                                  "PragmaMessage",
                                  0,
                                  {},
                                  "The hook DLL reported a finding.",
                                  "The hook DLL wrote a message this lint does not know; its text "
                                  "says what it found.",
                                  "See the message."};

std::vector<Rule> MakeRules() {
  std::vector<Rule> rules(std::begin(kLexicalRules), std::end(kLexicalRules));
  rules.insert(rules.end(), std::begin(pragma::kRules), std::end(pragma::kRules));
  rules.push_back(kUnknownMessage);
  return rules;
}

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) units += DecodeUtf8(utf8, i) > 0xFFFF ? 2 : 1;
  return units;
}

}  // namespace

// Built at start-up, not on first use: a guarded local static would lean on the C++ runtime's
// thread-local guard, which a build with the runtime left out (the MSVC-mode check) lacks.
const std::vector<Rule> kAllRules = MakeRules();

const std::vector<Rule>& Rules() { return kAllRules; }

std::size_t RuleIndexOfRecord(int32_t code, std::string_view message) {
  // A DLL under test may write anything: only a row's very code and message make its rule.
  for (std::size_t i = 0; i < pragma::kRuleCount; ++i) {
    if (pragma::kRules[i].code == code && pragma::kRules[i].message == message) {
      return std::size(kLexicalRules) + i;
    }
  }
  return Rules().size() - 1;
}

std::size_t RuleIndexOf(Lexical kind) { return static_cast<std::size_t>(kind); }

void LintSource(const std::string& file, std::string_view source, const LintContext& context,
                LintResult& result) {
  // The check takes NUL-terminated texts: a NUL would hide the rest of its pragma. Sources with
  // one are mostly UTF-16, whose pragmas would all look empty.
  const std::size_t nulAt = source.find('\0');
  if (nulAt != std::string_view::npos) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < nulAt; ++i) {
      if (source[i] == '\n' || (source[i] == '\r' && source[i + 1] != '\n')) ++line;
    }
    result.errors.push_back({file, "cannot check " + DisplayName(file) + ": a NUL byte on line " +
                                       std::to_string(line) +
                                       " (UTF-16 or binary?); sources are text in the ANSI "
                                       "code page"});
    return;
  }
  ++result.files;
  const SourceScan scan = ScanSource(source, context.scan);
  // Counted on from the last position asked for when it lies earlier on the same line, so that a
  // line's findings cost the line once. The scanner's positions are where characters begin.
  std::size_t countedTo = std::string_view::npos, units = 0;
  auto unicodeColumn = [&](const SourcePosition& at) {
    const std::size_t lineStart = at.offset - (at.column - 1);
    if (countedTo == std::string_view::npos || countedTo < lineStart || countedTo > at.offset) {
      countedTo = lineStart;
      units = 0;
    }
    units += Utf16Length(context.toUtf8(source.substr(countedTo, at.offset - countedTo)));
    countedTo = at.offset;
    return units + 1;
  };
  std::vector<Finding> found;
  for (const LexicalFinding& lexical : scan.findings) {
    const std::size_t rule = RuleIndexOf(lexical.kind);
    found.push_back({file, lexical.at.line, lexical.at.column, unicodeColumn(lexical.at), 0, rule,
                     std::string(Rules()[rule].summary), ""});
  }
  for (const SourcePragma& pragma : scan.pragmas) {
    ++result.pragmas;
    const std::string text(pragma.text);
    PragmaMessage records[PLCHOOK_PRAGMA_MAX_MESSAGES] = {};
    int32_t count = 0;
    context.check(text.c_str(), &count, records);
    for (int32_t i = 0; i < count && i < PLCHOOK_PRAGMA_MAX_MESSAGES; ++i) {
      const PragmaMessage& record = records[i];
      const void* nul = std::memchr(record.text, '\0', sizeof record.text);
      const std::size_t length =
          nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - record.text)
                         : sizeof record.text;
      const std::string whole(record.text, length);
      std::string message = whole.substr(0, whole.find(kQuotedPragma));
      const std::size_t rule = RuleIndexOfRecord(record.code, message);
      found.push_back({file, pragma.at.line, pragma.at.column, unicodeColumn(pragma.at),
                       record.code, rule, std::move(message), whole});
    }
  }
  // In source order; the records of one pragma keep the order the check wrote them in.
  std::stable_sort(found.begin(), found.end(), [](const Finding& a, const Finding& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  for (Finding& f : found) result.findings.push_back(std::move(f));
}

int ExitStatus(const LintResult& result) {
  if (!result.errors.empty()) return 2;
  return result.findings.empty() ? 0 : 1;
}

}  // namespace plchook::lint
