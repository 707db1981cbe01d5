#include "lint.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "ascii_case.h"
#include "baseline.h"
#include "pragma/rules.h"
#include "report_escapes.h"
#include "utf8.h"

namespace plchook::lint {
namespace {

// What each record appends to its message.
constexpr std::string_view kQuotedPragma = " (pragma \"";

// The lint's own rules, rows of the check's table in its shape (code 0, no message), each at the
// index of its OwnRule: first the lexical ones in the order of Lexical, then the one that takes
// the messages the check's table lacks, then those of suppressions. They come before the check's
// rules, so that a rule added at the end of the check's table leaves every index as it was.
enum OwnRule : std::size_t {
  kUnclosedString,
  kUnclosedComment,
  kUnclosedPragma,
  kPragmaMessage,
  kInvalidSuppression,
  kUnusedSuppression,
  kOwnRuleCount
};
constexpr Rule kOwnRules[] = {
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
    {"pragma-message",
     "PragmaMessage",
     0,
     {},
     "The hook DLL reported a finding.",
     "The hook DLL wrote a message this lint does not know; its text says what it found.",
     "See the message."},
    {"invalid-suppression",
     "InvalidSuppression",
     0,
     {},
     "A suppression names no rule, or one it cannot suppress.",
     "A comment 'plchook-lint: ignore RULE[,RULE...]' names a rule id that does not exist, names "
     "none, or names a rule no comment suppresses: unclosed-comment and unclosed-pragma, after "
     "which the rest of the file was not checked, and those of suppressions.",
     "Name the rules by their ids (plchook-lint --list-rules), or remove the comment."},
    {"unused-suppression",
     "UnusedSuppression",
     0,
     {},
     "A suppression suppressed nothing.",
     "A comment 'plchook-lint: ignore RULE' stands on a pragma's line or alone on the line above "
     "one, but that pragma has no finding of the rule, or no pragma is there.",
     "Remove the rule from the comment, or the comment."},
};
static_assert(std::size(kOwnRules) == kOwnRuleCount, "a row for each OwnRule");
static_assert(kUnclosedString == static_cast<std::size_t>(Lexical::UnclosedString) &&
                  kUnclosedComment == static_cast<std::size_t>(Lexical::UnclosedComment) &&
                  kUnclosedPragma == static_cast<std::size_t>(Lexical::UnclosedPragma),
              "the lexical rules in the order of Lexical");
// The index of the check table's first rule.
constexpr std::size_t kCheckRulesBegin = kOwnRuleCount;
// Own rules added once reports had the check's first rules: after those, so that each index
// reports had stands, and before the check's rules added since.
constexpr Rule kLaterOwnRules[] = {
    {"unheld-character",
     "UnheldCharacter",
     0,
     {},
     "A character has no place in the host's ANSI code page.",
     "The host holds sources in its ANSI code page. A character of a UTF-8 or UTF-16 source that "
     "the code page has no character for, or a byte that is no character of the source's "
     "encoding, would not be kept by the import: the host holds '?' in its place.",
     "Write the text with the code page's characters, or give the host a code page that holds "
     "the character."},
};
// How many of the check's rules there were when the later own rules came.
constexpr std::size_t kCheckRulesBeforeLater = 12;
static_assert(pragma::kRuleCount >= kCheckRulesBeforeLater, "the check's rules only grow");
constexpr std::size_t kUnheldCharacter = kCheckRulesBegin + kCheckRulesBeforeLater;
static_assert(kCheckRulesBegin + pragma::kRuleCount + std::size(kLaterOwnRules) <= 0xFFFF,
              "a rule index fits a Finding");

// The index of the check table's rule i.
constexpr std::size_t CheckRuleIndex(std::size_t i) {
  return kCheckRulesBegin + i + (i < kCheckRulesBeforeLater ? 0 : std::size(kLaterOwnRules));
}

constexpr std::string_view kSuppressionMark = "plchook-lint:";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A finding of `rule` at a place, holding nothing else yet: each kind of finding adds what it
// holds by name.
Finding FindingAt(std::size_t line, std::size_t column, std::size_t unicodeColumn,
                  std::size_t rule) {
  Finding f;
  f.line = line;
  f.column = column;
  f.unicodeColumn = unicodeColumn;
  f.rule = static_cast<std::uint16_t>(rule);
  return f;
}

// `f`'s message and then its record, appended to `texts`.
void HoldTexts(Finding& f, std::string& texts, std::string_view message, std::string_view record) {
  f.textAt = texts.size();
  f.messageLength = static_cast<std::uint32_t>(message.size());
  f.recordLength = static_cast<std::uint16_t>(record.size());
  f.recordAfterMessage = true;
  texts.append(message).append(record);
}

}  // namespace

std::vector<Rule> RuleList(const Rule* checkRules, std::size_t count) {
  std::vector<Rule> rules(std::begin(kOwnRules), std::end(kOwnRules));
  const std::size_t before = std::min(count, kCheckRulesBeforeLater);
  rules.insert(rules.end(), checkRules, checkRules + before);
  rules.insert(rules.end(), std::begin(kLaterOwnRules), std::end(kLaterOwnRules));
  rules.insert(rules.end(), checkRules + before, checkRules + count);
  return rules;
}

// Built at start-up, not on first use: a guarded local static would lean on the C++ runtime's
// thread-local guard, which a build with the runtime left out (the MSVC-mode check) lacks.
const std::vector<Rule> kAllRules = RuleList(pragma::kRules, pragma::kRuleCount);

const std::vector<Rule>& Rules() { return kAllRules; }

std::size_t RuleIndexOfRecord(int32_t code, std::string_view message) {
  // A DLL under test may write anything: only a row's very code and message make its rule.
  for (std::size_t i = 0; i < pragma::kRuleCount; ++i) {
    if (pragma::kRules[i].code == code && pragma::kRules[i].message == message) {
      return CheckRuleIndex(i);
    }
  }
  return kPragmaMessage;
}

std::size_t RuleIndexOf(Lexical kind) { return static_cast<std::size_t>(kind); }

std::size_t RuleIndexOfId(std::string_view id) {
  std::size_t i = 0;
  while (i < Rules().size() && Rules()[i].id != id) ++i;
  return i;
}

std::size_t InvalidSuppressionRule() { return kInvalidSuppression; }
std::size_t UnusedSuppressionRule() { return kUnusedSuppression; }
std::size_t UnheldCharacterRule() { return kUnheldCharacter; }
bool StopsTheCheck(std::size_t rule) { return rule == kUnclosedComment || rule == kUnclosedPragma; }
bool IsHideable(std::size_t rule) { return WhyNotHideable(rule).empty(); }
std::string_view WhyNotHideable(std::size_t rule) {
  if (StopsTheCheck(rule)) return "the rest of its file was not checked";
  if (rule == kInvalidSuppression || rule == kUnusedSuppression) {
    return "a suppression's own finding is fixed in the source";
  }
  if (rule == kUnheldCharacter) return "the host would not keep the character";
  return {};
}
bool IsOwnRule(std::size_t rule) {
  return rule <= kUnclosedPragma || rule == kInvalidSuppression || rule == kUnusedSuppression ||
         rule == kUnheldCharacter;
}

std::string_view LintResult::Message(const Finding& f) const {
  if (f.messageLength == 0)
    return IsOwnRule(f.rule) ? Rules()[f.rule].summary : Rules()[f.rule].message;
  return std::string_view(texts).substr(f.textAt, f.messageLength);
}

void LintResult::Add(const std::string& file, std::size_t line, std::size_t column,
                     std::size_t unicodeColumn, int32_t code, std::size_t rule,
                     std::string_view message, std::string_view record) {
  if (names.empty() || names.back() != file) names.push_back(file);
  Finding& f = findings.emplace_back(FindingAt(line, column, unicodeColumn, rule));
  f.file = static_cast<std::uint32_t>(names.size() - 1);
  f.code = code;
  HoldTexts(f, texts, message, record);
}

void LintResult::Append(const LintResult& part, bool records) {
  files += part.files;
  passedOver += part.passedOver;
  pragmas += part.pragmas;
  errors.insert(errors.end(), part.errors.begin(), part.errors.end());
  // A file in parts is named once.
  const bool same = !names.empty() && !part.names.empty() && names.back() == part.names.front();
  const std::size_t firstName = names.size() - (same ? 1 : 0);
  names.insert(names.end(), part.names.begin() + (same ? 1 : 0), part.names.end());
  if (records) {
    const std::size_t base = texts.size();
    texts += part.texts;
    for (Finding f : part.findings) {
      f.file += static_cast<std::uint32_t>(firstName);
      f.textAt += base;
      findings.push_back(f);
    }
    return;
  }
  for (Finding f : part.findings) {
    f.file += static_cast<std::uint32_t>(firstName);
    const std::size_t from = f.textAt;
    f.textAt = texts.size();
    texts.append(part.texts, from, f.messageLength);
    f.recordLength = 0;
    findings.push_back(f);
  }
}

void LintTotals::Count(const LintResult& part) {
  files += part.files;
  passedOver += part.passedOver;
  pragmas += part.pragmas;
  for (const Finding& f : part.findings) ++(f.suppressed ? suppressed : findings);
  errors.insert(errors.end(), part.errors.begin(), part.errors.end());
}

namespace {

struct Suppression {
  SourcePosition at;
  std::size_t unicodeColumn;
  bool alone;  // nothing else on its line: it speaks of the next line's pragma
  std::vector<std::size_t> rules;
  std::size_t part = 0;  // of the source's parts, the one it stands in
};
// A pragma over several lines and its findings.
struct Span {
  std::size_t firstLine, lastLine;
  std::size_t begin, end;
  std::size_t part = 0;
};

// What a scan of a source, or of a stretch of it, leaves for the file's suppressions to settle:
// its findings in parts, in source order, and what the suppressions need to know.
struct Collected {
  std::size_t partFindings = 0;  // LintChoices::partFindings
  std::vector<LintResult> parts;
  std::vector<bool> added;  // by part: own findings out of source order
  std::vector<Suppression> suppressions;
  std::vector<Span> spans;
  // For fingerprints: how often the scan met each pragma text (by hash), and which of them each
  // finding's pragma was; a stretch's are counted on from those of the stretches before it.
  // So for version 1's fingerprints, when asked, in the second of each.
  struct Counted {
    std::size_t part, index;
    std::uint64_t hash, hash1;
    std::uint32_t occurrence, occurrence1;
  };
  std::unordered_map<std::uint64_t, std::uint32_t> occurrences, occurrences1;
  std::vector<Counted> counted;

  // The part the next findings go to; a pragma's all go to one.
  LintResult& NextPart() {
    if (parts.empty() || parts.back().findings.size() >= partFindings) {
      LintResult& part = parts.emplace_back();
      // Each but the first made room for at once: one vector for all would be copied again and
      // again as it grew.
      if (parts.size() > 1) part.findings.reserve(partFindings + PLCHOOK_PRAGMA_MAX_MESSAGES);
      added.push_back(false);
    }
    return parts.back();
  }
};

// A finding of the lint's own at the suppression, in `part`; false when its rule is ignored.
bool AddOwnFinding(LintResult& part, const LintChoices& choices, const Suppression& s,
                   std::size_t rule, std::string_view message) {
  if (choices.Ignores(rule)) return false;
  Finding& f = part.findings.emplace_back(FindingAt(s.at.line, s.at.column, s.unicodeColumn, rule));
  HoldTexts(f, part.texts, message, {});
  return true;
}

// Findings come in source order as the scan meets them; the records of one pragma keep the
// order the check wrote them in.
class Checker final : public ScanVisitor {
 public:
  Checker(std::string_view source, const LintContext& context, const LintChoices& choices,
          LintScratch& scratch, Collected& collected)
      : source_(source), context_(context), choices_(choices), scratch_(scratch), c_(collected) {}

  void Finding(const LexicalFinding& lexical) override {
    const std::size_t rule = RuleIndexOf(lexical.kind);
    if (choices_.Ignores(rule)) return;
    LintResult& part = c_.NextPart();
    lint::Finding& f = part.findings.emplace_back(
        FindingAt(lexical.at.line, lexical.at.column, UnicodeColumn(lexical.at), rule));
    f.textAt = part.texts.size();
    if (choices_.fingerprints && IsHideable(rule)) {
      // An unclosed string is known by its text to the end of its line, as a pragma by its own.
      const std::size_t end =
          std::min(source_.find_first_of("\r\n", lexical.at.offset), source_.size());
      const std::uint64_t hash =
          PragmaTextHash(source_.substr(lexical.at.offset, end - lexical.at.offset));
      const std::uint32_t occurrence = c_.occurrences[hash]++;
      c_.counted.push_back({c_.parts.size() - 1, part.findings.size() - 1, hash, 0, occurrence, 0});
    }
  }

  void Comment(const SourceComment& comment) override {
    const std::string_view text = Trimmed(comment.text);
    if (!StartsWithAnyCase(text, kSuppressionMark)) return;
    Suppression s{comment.at, UnicodeColumn(comment.at), AloneOnLine(comment), {}};
    std::string_view rest = Trimmed(text.substr(kSuppressionMark.size()));
    constexpr std::string_view kIgnore = "ignore";
    const bool ignore = StartsWithAnyCase(rest, kIgnore) &&
                        (rest.size() == kIgnore.size() || IsBlank(rest[kIgnore.size()]));
    if (!ignore || comment.text.find_first_of("\r\n") != std::string_view::npos) {
      AddOwnFindingHere(s, InvalidSuppressionRule(),
                        "a suppression is one line 'plchook-lint: ignore RULE[,RULE...]'");
      return;
    }
    rest = Trimmed(rest.substr(kIgnore.size()));
    if (rest.empty()) AddOwnFindingHere(s, InvalidSuppressionRule(), "a suppression names no rule");
    while (!rest.empty()) {
      const std::size_t comma = std::min(rest.find(','), rest.size());
      const std::string_view id = Trimmed(rest.substr(0, comma));
      rest.remove_prefix(std::min(comma + 1, rest.size()));
      // Rule ids are lower case: in a comment they are taken in any case.
      std::string lower(id);
      std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
      const std::size_t rule = RuleIndexOfId(lower);
      if (id.empty() || rule == Rules().size()) {
        AddOwnFindingHere(s, InvalidSuppressionRule(), "'" + std::string(id) + "' is no rule id");
      } else if (!IsHideable(rule)) {
        AddOwnFindingHere(
            s, InvalidSuppressionRule(),
            "'" + std::string(id) + "' cannot be suppressed: " + std::string(WhyNotHideable(rule)));
      } else {
        s.rules.push_back(rule);
      }
    }
    if (s.rules.empty()) return;
    // Its findings of suppressions that suppress nothing go to the part it stands in.
    c_.NextPart();
    s.part = c_.parts.size() - 1;
    c_.suppressions.push_back(std::move(s));
  }

  // Each record the check writes of the pragma is a finding at its brace, unless its rule is
  // ignored.
  void Pragma(const SourcePragma& pragma) override {
    LintResult& part = c_.NextPart();
    ++part.pragmas;
    const TextPrint print = PrintOf(pragma.text);
    const std::size_t before = part.findings.size();
    const int32_t count = Check(pragma.text);
    const std::size_t column = count > 0 ? UnicodeColumn(pragma.at) : 0;
    for (int32_t i = 0; i < count; ++i) {
      PragmaMessage& record = scratch_.records[i];
      const RecordText text = Read(record);
      const std::size_t rule = RuleIndexOfRecord(record.code, text.message);
      if (!choices_.Ignores(rule)) {
        lint::Finding& f =
            part.findings.emplace_back(FindingAt(pragma.at.line, pragma.at.column, column, rule));
        f.code = record.code;
        Hold(f, part.texts, text, rule == kPragmaMessage);
      }
      Wipe(record, text.whole.size());
    }
    if (choices_.fingerprints || choices_.version1Fingerprints) {
      for (std::size_t i = before; i < part.findings.size(); ++i) {
        c_.counted.push_back(
            {c_.parts.size() - 1, i, print.hash, print.hash1, print.occurrence, print.occurrence1});
      }
    }
    if (part.findings.size() > before) NoteSpan(pragma, part.findings.size(), before);
  }

 private:
  // A pragma text's hash and which occurrence of that text in the scan it is; the same as
  // version 1 made them, when asked. The findings' fingerprints are made of them once the
  // occurrences in the stretches before are known (StretchJoiner).
  struct TextPrint {
    std::uint64_t hash = 0, hash1 = 0;
    std::uint32_t occurrence = 0, occurrence1 = 0;
  };
  TextPrint PrintOf(std::string_view text) {
    TextPrint print;
    if (choices_.fingerprints) {
      print.hash = PragmaTextHash(text);
      print.occurrence = c_.occurrences[print.hash]++;
    }
    if (choices_.version1Fingerprints) {
      print.hash1 = PragmaTextHashVersion1(text);
      print.occurrence1 = c_.occurrences1[print.hash1]++;
    }
    return print;
  }

  // The check of `text` (a copy, with its NUL): how many records it wrote, as far as they fit.
  int32_t Check(std::string_view text) {
    scratch_.text.assign(text);
    int32_t count = 0;
    context_.check(scratch_.text.c_str(), &count, scratch_.records);
    return std::min<int32_t>(std::max<int32_t>(count, 0), PLCHOOK_PRAGMA_MAX_MESSAGES);
  }

  // A record's text up to its NUL (or all of it), and its message: the text before the pragma
  // the record quotes.
  struct RecordText {
    std::string_view whole, message;
  };
  static RecordText Read(const PragmaMessage& record) {
    const void* end = std::memchr(record.text, '\0', sizeof record.text);
    const std::size_t length =
        end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - record.text)
                       : sizeof record.text;
    const std::string_view whole(record.text, length);
    return {whole, whole.substr(0, whole.find(kQuotedPragma))};
  }

  // What the finding holds of its record: the whole record when reports show records, else
  // only a message no rule says for it (`pragma-message`'s).
  void Hold(lint::Finding& f, std::string& texts, const RecordText& text,
            bool messageOfItsOwn) const {
    f.textAt = texts.size();
    if (choices_.records) {
      texts.append(text.whole);
      f.recordLength = static_cast<std::uint16_t>(text.whole.size());
    } else if (messageOfItsOwn) {
      texts.append(text.message);
    }
    if (messageOfItsOwn) f.messageLength = static_cast<std::uint32_t>(text.message.size());
  }

  // Zero again as far as the check wrote it, for the next pragma.
  static void Wipe(PragmaMessage& record, std::size_t length) {
    std::memset(&record, 0,
                offsetof(PragmaMessage, text) + std::min(length + 1, sizeof record.text));
  }

  // A pragma over several lines, for the suppressions on its lines; one on one line is found by
  // its findings' line.
  void NoteSpan(const SourcePragma& pragma, std::size_t end, std::size_t begin) {
    std::size_t lastLine = pragma.at.line;
    for (std::size_t i = 0; i < pragma.text.size(); ++i) {
      const char c = pragma.text[i];
      if (c == '\n' || (c == '\r' && (i + 1 == pragma.text.size() || pragma.text[i + 1] != '\n'))) {
        ++lastLine;
      }
    }
    if (lastLine > pragma.at.line) {
      c_.spans.push_back({pragma.at.line, lastLine, begin, end, c_.parts.size() - 1});
    }
  }

  void AddOwnFindingHere(const Suppression& s, std::size_t rule, std::string_view message) {
    if (AddOwnFinding(c_.NextPart(), choices_, s, rule, message)) c_.added.back() = true;
  }

  bool AloneOnLine(const SourceComment& comment) const {
    for (std::size_t i = comment.at.offset - (comment.at.column - 1); i < comment.at.offset; ++i) {
      if (!IsBlank(source_[i])) return false;
    }
    for (std::size_t i = comment.end;
         i < source_.size() && source_[i] != '\n' && source_[i] != '\r'; ++i) {
      if (!IsBlank(source_[i])) return false;
    }
    return true;
  }

  // Counted on from the last position asked for when it lies earlier on the same line, so
  // that a line's findings cost the line once. The scanner's positions are where characters
  // begin.
  std::size_t UnicodeColumn(const SourcePosition& at) {
    const std::size_t lineStart = at.offset - (at.column - 1);
    if (countedTo_ == std::string_view::npos || countedTo_ < lineStart || countedTo_ > at.offset) {
      countedTo_ = lineStart;
      units_ = 0;
    }
    const std::string_view piece = source_.substr(countedTo_, at.offset - countedTo_);
    // ASCII is one unit a byte in every code page; only the rest is converted.
    const bool ascii = std::all_of(piece.begin(), piece.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    units_ += ascii ? piece.size() : Utf16Units(context_.toUtf8(piece));
    countedTo_ = at.offset;
    return units_ + 1;
  }

  std::string_view source_;
  const LintContext& context_;
  const LintChoices& choices_;
  LintScratch& scratch_;
  Collected& c_;
  std::size_t countedTo_ = std::string_view::npos, units_ = 0;
};

// A stretch of a source scanned on its own, from a line's start as if the source began there:
// so a large source is scanned in several at once. Lines are counted from 1 where it begins.
struct SourceStretch {
  std::size_t begin = 0, end = 0;
  Collected found;
  ScanPoint stop{};
};

void Scan(std::string_view source, ScanPoint from, const LintContext& context,
          const LintChoices& choices, LintScratch& scratch, SourceStretch& stretch) {
  stretch.found.partFindings = std::max<std::size_t>(choices.partFindings, 1);
  Checker checker(source, context, choices, scratch, stretch.found);
  stretch.stop = ScanStretch(source, from, stretch.end, context.scan, checker);
}

// Where a source is cut into stretches: just after a line feed at each nth of its bytes. (A line
// feed is a character of its own in every code page the lint reads.)
std::vector<SourceStretch> CutIntoStretches(std::string_view source, std::size_t count) {
  std::vector<SourceStretch> stretches;
  std::size_t begin = 0;
  for (std::size_t i = 1; i <= count && begin < source.size(); ++i) {
    std::size_t end = source.size();
    if (i < count) {
      const std::size_t feed = source.find('\n', std::max(begin, source.size() / count * i));
      end = feed == std::string_view::npos ? source.size() : feed + 1;
    }
    stretches.emplace_back();
    stretches.back().begin = begin;
    stretches.back().end = end;
    begin = end;
  }
  return stretches;
}

// The stretches as the source's parts, in order, with what the file's suppressions settle. A
// stretch whose beginning the scan before it did not stop at (that one ended inside a comment or
// pragma that ran on) began in the wrong state: it is scanned again from where that one stopped.
class StretchJoiner {
 public:
  StretchJoiner(std::string_view source, const LintContext& context, const LintChoices& choices,
                LintScratch& scratch, std::vector<LintResult>& parts)
      : source_(source), context_(context), choices_(choices), scratch_(scratch), parts_(parts) {
    if (choices.fileOccurrences != nullptr) {
      seen_ = choices.fileOccurrences->byHash;
      seen1_ = choices.fileOccurrences->byHash1;
    }
  }
  ~StretchJoiner() {
    if (choices_.fileOccurrences != nullptr) {
      choices_.fileOccurrences->byHash = std::move(seen_);
      choices_.fileOccurrences->byHash1 = std::move(seen1_);
    }
  }

  void Add(SourceStretch& stretch) {
    if (stretch.begin != at_.offset) {
      stretch = SourceStretch{stretch.begin, stretch.end, {}, at_};
      if (at_.offset < stretch.end) Scan(source_, at_, context_, choices_, scratch_, stretch);
      AppendParts(stretch, 0);
    } else {
      AppendParts(stretch, at_.line - 1);
    }
  }

  // Marks what each suppression suppresses and reports those that suppress nothing, then puts
  // each part's findings back in source order if any were added out of it.
  void ApplySuppressions() {
    for (const Suppression& s : suppressions_) {
      for (const std::size_t rule : s.rules) {
        if (choices_.Ignores(rule)) continue;
        bool used = false;
        const auto mark = [&](Finding& f) {
          if (f.rule == rule && !f.suppressed) f.suppressed = used = true;
        };
        // Alone, it speaks of the pragmas that begin on the next line; else of those its line
        // lies in. A pragma's findings are on the line it begins on, and only the pragmas over
        // several lines are noted: those that begin before the line and end on it or after.
        const std::size_t line = s.alone ? s.at.line + 1 : s.at.line;
        AtLine(line, mark);
        if (!s.alone) {
          // Pragmas follow one another: those the line lies in are neighbours.
          auto span = std::partition_point(spans_.begin(), spans_.end(),
                                           [&](const Span& x) { return x.lastLine < line; });
          for (; span != spans_.end() && span->firstLine < line; ++span) {
            std::vector<Finding>& findings = parts_[span->part].findings;
            for (std::size_t i = span->begin; i < span->end; ++i) mark(findings[i]);
          }
        }
        if (!used &&
            AddOwnFinding(parts_[s.part], choices_, s, UnusedSuppressionRule(),
                          "'" + std::string(Rules()[rule].id) + "' suppressed nothing here")) {
          added_[s.part - first_] = true;
        }
      }
    }
    for (std::size_t i = 0; i < added_.size(); ++i) {
      if (!added_[i]) continue;
      std::vector<Finding>& findings = parts_[first_ + i].findings;
      std::stable_sort(findings.begin(), findings.end(), InSourceOrder);
    }
  }

 private:
  // Each finding on `line` of those the scan made: they are in source order, part after part.
  template <class Visit>
  void AtLine(std::size_t line, Visit visit) {
    for (std::size_t p = first_; p < parts_.size(); ++p) {
      std::vector<Finding>& findings = parts_[p].findings;
      const auto begin = findings.begin();
      const auto end = begin + static_cast<std::ptrdiff_t>(sizes_[p - first_]);
      if (begin == end || end[-1].line < line) continue;
      if (begin->line > line) return;
      auto f = std::partition_point(begin, end, [&](const Finding& x) { return x.line < line; });
      for (; f != end && f->line == line; ++f) visit(*f);
    }
  }

  // Its parts, their lines after `lines` more, as the next parts.
  void AppendParts(SourceStretch& stretch, std::size_t lines) {
    Collected& found = stretch.found;
    const std::size_t base = parts_.size();
    for (Suppression& s : found.suppressions) {
      s.at.line += lines;
      s.part += base;
      suppressions_.push_back(std::move(s));
    }
    for (Span& span : found.spans) {
      span.firstLine += lines;
      span.lastLine += lines;
      span.part += base;
      spans_.push_back(span);
    }
    // Which occurrence of its text in the file each pragma is, after those of the parts before.
    for (const Collected::Counted& c : found.counted) {
      lint::Finding& f = found.parts[c.part].findings[c.index];
      if (choices_.fingerprints) {
        const auto before = seen_.find(c.hash);
        f.fingerprint =
            PragmaFingerprint(c.hash, c.occurrence + (before == seen_.end() ? 0 : before->second));
      }
      if (choices_.version1Fingerprints) {
        const auto before = seen1_.find(c.hash1);
        f.version1Fingerprint = static_cast<std::uint32_t>(PragmaFingerprint(
            c.hash1, c.occurrence1 + (before == seen1_.end() ? 0 : before->second)));
      }
    }
    for (const auto& [hash, count] : found.occurrences) seen_[hash] += count;
    for (const auto& [hash, count] : found.occurrences1) seen1_[hash] += count;
    for (std::size_t i = 0; i < found.parts.size(); ++i) {
      LintResult& part = found.parts[i];
      for (Finding& f : part.findings) f.line += lines;
      sizes_.push_back(part.findings.size());
      added_.push_back(found.added[i]);
      parts_.push_back(std::move(part));
    }
    at_ = {stretch.stop.offset, stretch.stop.line + lines, stretch.stop.lineStart};
    found = Collected();
  }

  std::string_view source_;
  const LintContext& context_;
  const LintChoices& choices_;
  LintScratch& scratch_;
  std::vector<LintResult>& parts_;
  const std::size_t first_ = parts_.size();
  ScanPoint at_{0, 1, 0};
  std::vector<Suppression> suppressions_;
  std::vector<Span> spans_;
  std::vector<bool> added_;                                        // by part from first_
  std::unordered_map<std::uint64_t, std::uint32_t> seen_, seen1_;  // pragma texts, by hash
  std::vector<std::size_t>
      sizes_;  // of each part's findings before ApplySuppressions added to them
};

}  // namespace

void LintSource(const std::string& file, std::string_view source, const LintContext& context,
                LintResult& result) {
  LintScratch scratch;
  LintSource(file, source, context, {}, result, scratch);
}

void LintSource(const std::string& file, std::string_view source, const LintContext& context,
                const LintChoices& choices, LintResult& result, LintScratch& scratch) {
  std::vector<LintResult> parts;
  LintSource(file, source, context, choices, parts, scratch);
  for (const LintResult& part : parts) result.Append(part);
}

bool NulByteError(const std::string& file, std::string_view source, FileError& error) {
  // The check takes NUL-terminated texts: a NUL would hide the rest of its pragma. Sources with
  // one are mostly UTF-16, whose pragmas would all look empty.
  const void* nul = std::memchr(source.data(), '\0', source.size());
  if (nul == nullptr) return false;
  const std::size_t nulAt = static_cast<std::size_t>(static_cast<const char*>(nul) - source.data());
  std::size_t line = 1;
  for (std::size_t i = 0; i < nulAt; ++i) {
    if (source[i] == '\n' || (source[i] == '\r' && source[i + 1] != '\n')) ++line;
  }
  error = {file, "cannot check " + DisplayName(file) + ": a NUL byte on line " +
                     std::to_string(line) +
                     " (UTF-16 without a BOM, or binary?); sources are text"};
  return true;
}

void LintSource(const std::string& file, std::string_view source, const LintContext& context,
                const LintChoices& choices, std::vector<LintResult>& parts, LintScratch& scratch) {
  if (FileError error; NulByteError(file, source, error)) {
    parts.emplace_back().errors.push_back(std::move(error));
    return;
  }
  const std::size_t count =
      choices.parallel == nullptr || choices.stretchBytes == 0
          ? 1
          : std::min<std::size_t>(choices.parallel->width, source.size() / choices.stretchBytes);
  std::vector<SourceStretch> stretches = CutIntoStretches(source, std::max<std::size_t>(count, 1));
  if (stretches.empty()) stretches.emplace_back();  // an empty source is a file too
  if (stretches.size() == 1) {
    Scan(source, {0, 1, 0}, context, choices, scratch, stretches[0]);
  } else {
    choices.parallel->forEach(stretches.size(), [&](std::size_t i) {
      LintScratch own;
      SourceStretch& stretch = stretches[i];
      Scan(source, {stretch.begin, 1, stretch.begin}, context, choices, own, stretch);
    });
  }
  const std::size_t first = parts.size();
  StretchJoiner joiner(source, context, choices, scratch, parts);
  for (SourceStretch& stretch : stretches) joiner.Add(stretch);
  joiner.ApplySuppressions();
  if (parts.size() == first) parts.emplace_back();  // a file without a pragma is a file too
  for (std::size_t i = first; i < parts.size(); ++i) parts[i].names.push_back(file);
  parts[first].files = 1;
}

int ExitStatus(const LintResult& result) {
  if (!result.errors.empty()) return 2;
  return std::all_of(result.findings.begin(), result.findings.end(),
                     [](const Finding& f) { return f.suppressed; })
             ? 0
             : 1;
}

int ExitStatus(const LintTotals& totals) {
  if (!totals.errors.empty() || totals.baselineUnwritten) return 2;
  return totals.findings == 0 ? 0 : 1;
}

}  // namespace plchook::lint
