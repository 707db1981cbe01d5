#include "lint.h"

#include <algorithm>
#include <cstring>

#include "report_writers.h"
#include "utf8.h"

namespace plchook::lint {
namespace {

// What each record appends to its message.
constexpr std::string_view kQuotedPragma = " (pragma \"";

const char kRangeHelp[] =
    "Make the lower bound smaller than the upper one, or remove the bound that is wrong.";

std::vector<Rule> MakeRules() {
  return {
      {"unclosed-string", "UnclosedString", nullptr,
       "A string literal is not closed before the end of its line.",
       "A quote opens a string literal that its line does not close. A quote left over after a "
       "pragma that ends at a '}' inside a quoted value looks the same.",
       "Close the string on the same line ($' and $\" write a quote inside one), or keep '}' out "
       "of quoted pragma values."},
      {"unclosed-comment", "UnclosedComment", nullptr,
       "A block comment is not closed before the end of the file.",
       "A comment opened with (* or /* runs to the end of the file, so nothing after it was "
       "checked. Comments do not nest unless --nested-comments is given.",
       "Close the comment with *) or */."},
      {"unclosed-pragma", "UnclosedPragma", nullptr,
       "A pragma is not closed before the end of the file.",
       "A '{' opens a pragma that no '}' closes, so it was not checked.", "Close the pragma."},
      {"subindex-not-zero", "SubindexNotZero", "'subindex' muss 0 sein",
       "The subindex of a parameter list is not 0.",
       "A pragma with the key 'parameter list' has a subindex= other than 0.", "Write subindex=0."},
      {"basesubindex-not-one", "BasesubindexNotOne", "'basesubindex' muss 1 sein",
       "The base subindex of an array-template instance list is not 1.",
       "A pragma with the keys 'instance list' and 'template=ARRAY' has a basesubindex= other "
       "than 1.",
       "Write basesubindex=1."},
      {"selecttext-syntax", "SelectTextSyntax", "Syntax-Error in 'SelectText'",
       "A SelectText list is malformed.",
       "Each entry of SelectText=\"...\" is a number, a colon and a text; entries are separated "
       "by semicolons, and the list ends at a double quote.",
       "Write the list as SelectText=\"1:On;2:Off\"."},
      {"selecttext-semicolon", "SelectTextSemicolon", "Syntax-Error in 'SelectText': ; fehlt",
       "A semicolon is missing between two SelectText entries.",
       "An entry of a SelectText list ended at a line end is followed by another entry without a "
       "semicolon.",
       "End the entry with a semicolon before its line end."},
      {"minintern-syntax", "MinInternSyntax", "Wrong syntax for 'MinIntern'",
       "The value of MinIntern= is not a number.",
       "MinIntern= is followed by something other than a number or a boolean.",
       "Write a number right after the equals sign."},
      {"maxintern-syntax", "MaxInternSyntax", "Wrong syntax for 'MaxIntern'",
       "The value of MaxIntern= is not a number.",
       "MaxIntern= is followed by something other than a number or a boolean.",
       "Write a number right after the equals sign."},
      {"minextern-syntax", "MinExternSyntax", "Wrong syntax for 'MinExtern'",
       "The value of MIN= is not a number.",
       "MIN= (MinExtern) is followed by something other than a number or a boolean.",
       "Write a number right after the equals sign."},
      {"maxextern-syntax", "MaxExternSyntax", "Wrong syntax for 'MaxExtern'",
       "The value of MAX= is not a number.",
       "MAX= (MaxExtern) is followed by something other than a number or a boolean.",
       "Write a number right after the equals sign."},
      {"value-syntax", "ValueSyntax", "Wrong syntax for 'value'",
       "The initial value is not a number.",
       "value= is followed by something other than a number, a boolean or a quoted string.",
       "Write a number right after the equals sign."},
      {"internal-range-empty", "InternalRangeEmpty", "MinIntern >= MaxIntern",
       "The internal range is empty.", "MinIntern is not smaller than MaxIntern.", kRangeHelp},
      {"external-range-empty", "ExternalRangeEmpty", "MinExtern >= MaxExtern",
       "The external range is empty.", "MIN (MinExtern) is not smaller than MAX (MaxExtern).",
       kRangeHelp},
      {"init-value-outside-range", "InitValueOutsideRange",
       "Init value not between MinExtern and MaxExtern",
       "The initial value lies outside the external range.",
       "value= is below MIN or above MAX (with MIN equal to MAX on both ranges: not equal to "
       "MIN).",
       "Change the initial value or the range."},
      {"pragma-message", "PragmaMessage", nullptr, "The hook DLL reported a finding.",
       "The hook DLL wrote a message this lint does not know; its text says what it found.",
       "See the message."},
  };
}

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) units += DecodeUtf8(utf8, i) > 0xFFFF ? 2 : 1;
  return units;
}

}  // namespace

// Built at start-up, not on first use: a guarded local static would lean on the C++ runtime's
// thread-local guard, which a build with the runtime left out (the MSVC-mode check) lacks.
const std::vector<Rule> kRules = MakeRules();

const std::vector<Rule>& Rules() { return kRules; }

std::size_t RuleIndexOfMessage(std::string_view message) {
  const std::vector<Rule>& rules = Rules();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (rules[i].message != nullptr && message == rules[i].message) return i;
  }
  return rules.size() - 1;
}

std::size_t RuleIndexOf(Lexical kind) {
  switch (kind) {
    case Lexical::UnclosedString:
      return 0;
    case Lexical::UnclosedComment:
      return 1;
    case Lexical::UnclosedPragma:
      break;
  }
  return 2;
}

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
                     Rules()[rule].summary, ""});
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
      const std::size_t rule = RuleIndexOfMessage(message);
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
