#include "lint.h"

#include <algorithm>
#include <cstddef>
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

std::string_view LintResult::Message(const Finding& f) const {
  if (f.rule < std::size(kLexicalRules) && f.messageLength == 0) return Rules()[f.rule].summary;
  return std::string_view(texts).substr(f.messageAt, f.messageLength);
}

void LintResult::Add(const std::string& file, std::size_t line, std::size_t column,
                     std::size_t unicodeColumn, int32_t code, std::size_t rule,
                     std::string_view message, std::string_view record) {
  if (names.empty() || names.back() != file) names.push_back(file);
  Finding f{line,
            column,
            unicodeColumn,
            texts.size(),
            texts.size() + message.size(),
            static_cast<std::uint32_t>(names.size() - 1),
            static_cast<std::uint32_t>(rule),
            static_cast<std::uint32_t>(message.size()),
            static_cast<std::uint32_t>(record.size()),
            code};
  texts.append(message).append(record);
  findings.push_back(f);
}

void LintResult::Append(const LintResult& part, bool records) {
  files += part.files;
  pragmas += part.pragmas;
  errors.insert(errors.end(), part.errors.begin(), part.errors.end());
  const std::size_t firstName = names.size();
  names.insert(names.end(), part.names.begin(), part.names.end());
  if (records) {
    const std::size_t base = texts.size();
    texts += part.texts;
    for (Finding f : part.findings) {
      f.file += static_cast<std::uint32_t>(firstName);
      f.messageAt += base;
      f.recordAt += base;
      findings.push_back(f);
    }
    return;
  }
  for (Finding f : part.findings) {
    f.file += static_cast<std::uint32_t>(firstName);
    const std::size_t from = f.messageAt;
    f.messageAt = texts.size();
    texts.append(part.texts, from, f.messageLength);
    f.recordAt = texts.size();
    f.recordLength = 0;
    findings.push_back(f);
  }
}

void LintTotals::Count(const LintResult& part) {
  files += part.files;
  pragmas += part.pragmas;
  findings += part.findings.size();
  errors.insert(errors.end(), part.errors.begin(), part.errors.end());
}

void LintSource(const std::string& file, std::string_view source, const LintContext& context,
                LintResult& result) {
  LintScratch scratch;
  LintSource(file, source, context, result, scratch);
}

void LintSource(const std::string& file, std::string_view source, const LintContext& context,
                LintResult& result, LintScratch& scratch) {
  // The check takes NUL-terminated texts: a NUL would hide the rest of its pragma. Sources with
  // one are mostly UTF-16, whose pragmas would all look empty.
  const void* nul = std::memchr(source.data(), '\0', source.size());
  if (nul != nullptr) {
    const std::size_t nulAt =
        static_cast<std::size_t>(static_cast<const char*>(nul) - source.data());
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
  if (result.names.empty() || result.names.back() != file) result.names.push_back(file);
  // Findings come in source order as the scan meets them; the records of one pragma keep the
  // order the check wrote them in.
  class Checker final : public ScanVisitor {
   public:
    Checker(std::string_view source, const LintContext& context, LintResult& result,
            LintScratch& scratch)
        : source_(source),
          context_(context),
          result_(result),
          scratch_(scratch),
          file_(static_cast<std::uint32_t>(result.names.size() - 1)) {}

    void Finding(const LexicalFinding& lexical) override {
      result_.findings.push_back({lexical.at.line, lexical.at.column, UnicodeColumn(lexical.at),
                                  result_.texts.size(), result_.texts.size(), file_,
                                  static_cast<std::uint32_t>(RuleIndexOf(lexical.kind)), 0, 0, 0});
    }

    void Pragma(const SourcePragma& pragma) override {
      ++result_.pragmas;
      scratch_.text.assign(pragma.text);
      PragmaMessage* const records = scratch_.records;
      int32_t count = 0;
      context_.check(scratch_.text.c_str(), &count, records);
      count = std::min<int32_t>(std::max<int32_t>(count, 0), PLCHOOK_PRAGMA_MAX_MESSAGES);
      const std::size_t column = count > 0 ? UnicodeColumn(pragma.at) : 0;
      for (int32_t i = 0; i < count; ++i) {
        PragmaMessage& record = records[i];
        const void* end = std::memchr(record.text, '\0', sizeof record.text);
        const std::size_t length =
            end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - record.text)
                           : sizeof record.text;
        const std::string_view whole(record.text, length);
        const std::string_view message = whole.substr(0, whole.find(kQuotedPragma));
        const std::size_t at = result_.texts.size();
        result_.texts.append(whole);
        result_.findings.push_back(
            {pragma.at.line, pragma.at.column, column, at, at, file_,
             static_cast<std::uint32_t>(RuleIndexOfRecord(record.code, message)),
             static_cast<std::uint32_t>(message.size()), static_cast<std::uint32_t>(length),
             record.code});
        std::memset(&record, 0,
                    offsetof(PragmaMessage, text) + std::min(length + 1, sizeof record.text));
      }
    }

   private:
    // Counted on from the last position asked for when it lies earlier on the same line, so
    // that a line's findings cost the line once. The scanner's positions are where characters
    // begin.
    std::size_t UnicodeColumn(const SourcePosition& at) {
      const std::size_t lineStart = at.offset - (at.column - 1);
      if (countedTo_ == std::string_view::npos || countedTo_ < lineStart ||
          countedTo_ > at.offset) {
        countedTo_ = lineStart;
        units_ = 0;
      }
      const std::string_view piece = source_.substr(countedTo_, at.offset - countedTo_);
      // ASCII is one unit a byte in every code page; only the rest is converted.
      const bool ascii = std::all_of(piece.begin(), piece.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      units_ += ascii ? piece.size() : Utf16Length(context_.toUtf8(piece));
      countedTo_ = at.offset;
      return units_ + 1;
    }

    std::string_view source_;
    const LintContext& context_;
    LintResult& result_;
    LintScratch& scratch_;
    std::uint32_t file_;
    std::size_t countedTo_ = std::string_view::npos, units_ = 0;
  };
  Checker checker(source, context, result, scratch);
  ScanSource(source, context.scan, checker);
}

int ExitStatus(const LintResult& result) {
  if (!result.errors.empty()) return 2;
  return result.findings.empty() ? 0 : 1;
}

int ExitStatus(const LintTotals& totals) {
  if (!totals.errors.empty()) return 2;
  return totals.findings == 0 ? 0 : 1;
}

}  // namespace plchook::lint
