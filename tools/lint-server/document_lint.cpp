#include "document_lint.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>

#include "ascii_case.h"
#include "codepage.h"
#include "lint.h"
#include "lint_document.h"
#include "pragma/checker.h"
#include "pragma/keys.h"
#include "pragma/rules.h"
#include "pragma/select_text.h"
#include "source_bytes.h"
#include "source_kinds.h"
#include "source_scanner.h"
#include "text_positions.h"
#include "utf8.h"

namespace plchook::lint_server {
namespace {

namespace codepages = plchook::codepages;

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr std::string_view kSuppressionMark = "plchook-lint:";
// Above this a fix is offered as made, without linting the text again to see it work.
constexpr std::size_t kVerifiedFixBytes = std::size_t{4} << 20;

using pragma::kSelectTextKey;
const KeyAt kKeys[] = {
#define PLCHOOK_KEY_ROW(name, text, meaning, asks) {0, 0, text, meaning, asks},
    PLCHOOK_PRAGMA_KEYS(PLCHOOK_KEY_ROW)
#undef PLCHOOK_KEY_ROW
};

struct Scanned final : lint::ScanVisitor {
  std::vector<lint::SourcePragma> pragmas;
  std::vector<lint::SourceComment> comments;
  std::size_t unclosedPragma = std::string_view::npos;
  void Pragma(const lint::SourcePragma& p) override { pragmas.push_back(p); }
  void Finding(const lint::LexicalFinding& f) override {
    if (f.kind == lint::Lexical::UnclosedPragma) unclosedPragma = f.at.offset;
  }
  void Comment(const lint::SourceComment& c) override { comments.push_back(c); }
};

lint::ScanOptions ScanOptionsOf(const codepages::CodePage& codePage, bool nested) {
  lint::ScanOptions scan;
  scan.nestedComments = nested;
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (codePage.fold.row[lead] == 0) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      scan.pairs[lead][trail] = codepages::Decode(codePage, pair, 2).length == 2;
    }
  }
  return scan;
}

lint::LintContext ContextOf(const codepages::CodePage& codePage, bool nested) {
  lint::LintContext context;
  context.check = [&codePage](const char* text, int32_t* count, PragmaMessage* records) {
    return pragma::CheckPragmaFolded(text, count, records, codePage.fold);
  };
  context.toUtf8 = [&codePage](std::string_view text) { return codepages::ToUtf8(codePage, text); };
  context.scan = ScanOptionsOf(codePage, nested);
  return context;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::vector<KeyAt> PragmaKeys() { return {std::begin(kKeys), std::end(kKeys)}; }

std::string DocumentLinter::Configure(const LintSettings& settings) {
  if (codepages::Find(settings.codePage) == nullptr) {
    return "the code page is 1252 or 932, not " + std::to_string(settings.codePage);
  }
  settings_ = settings;
  return {};
}

std::vector<TextFinding> DocumentLinter::Lint(std::string_view path, std::string_view text) const {
  std::vector<TextFinding> found;
  const codepages::CodePage& codePage = *codepages::Find(settings_.codePage);
  const std::size_t replacement = text.find(kReplacementUtf8);
  if (replacement != std::string_view::npos) {
    found.push_back({replacement,
                     replacement + kReplacementUtf8.size(),
                     {},
                     "the editor decoded this file in another encoding than it was written in "
                     "(U+FFFD in its text): reopen it in code page " +
                         std::to_string(codePage.number) + ", so it is not linted"});
    return found;
  }
  // The editor's characters, read as a source in UTF-8 is: what the host would hold of them is
  // linted, and each finding placed in the text.
  const lint::LintContext context = ContextOf(codePage, Nested());
  const codepages::Encoder& encoder = SharedEncoder(codePage);
  lint::SourceReading reading;
  reading.encoding = lint::EncodingChoice::Utf8;
  reading.codePage = {codePage.number,
                      [&encoder](char32_t c, std::string& out) { return encoder.Append(c, out); }};
  reading.nestedComments = settings_.nestedComments;
  lint::LintChoices choices;
  choices.ignored = settings_.ignored;
  choices.records = false;
  choices.fingerprints = !settings_.baseline.empty();
  std::vector<lint::LintResult> parts;
  lint::LintScratch scratch;
  const std::string file(path);
  lint::LintDocument(file, path.empty() ? lint::SourceReader::Plain : lint::ReaderOf(path), text,
                     reading, context, choices, parts, scratch);

  const LineIndex lines(text);
  // The baseline's entries of this file, each known once.
  std::map<std::pair<std::string_view, std::string>, std::size_t> known;
  const std::string baselinePath =
      settings_.baseline.empty()
          ? std::string()
          : lint::RelativePlace(settings_.baselineFolder, lint::BaselinePlace(path));
  for (const lint::BaselineEntry& entry : settings_.baseline) {
    if (entry.file == baselinePath) ++known[{entry.rule, entry.fingerprint}];
  }
  for (const lint::LintResult& part : parts) {
    for (const lint::FileError& error : part.errors) {
      // A NUL byte, or XML that is not well-formed: at the first NUL, else the start.
      const std::size_t nul = std::min(text.find('\0'), text.size());
      found.push_back(
          {nul == text.size() ? 0 : nul, nul == text.size() ? 0 : nul + 1, {}, error.reason});
    }
    for (const lint::Finding& f : part.findings) {
      if (f.suppressed) continue;
      const lint::Rule& rule = lint::Rules()[f.rule];
      if (!known.empty() && lint::IsHideable(f.rule)) {
        const auto entry = known.find({rule.id, lint::BaselineFingerprint(f.fingerprint, rule.id)});
        if (entry != known.end() && entry->second > 0) {
          --entry->second;
          continue;
        }
      }
      const std::size_t line = std::min(f.line, lines.Lines()) - 1;
      const std::size_t at = std::min(lines.Start(line) + f.column - 1, text.size());
      std::size_t end = std::max(lines.End(text, line), at);
      if (at < text.size() && text[at] == '{') {
        const std::size_t close = text.find('}', at);
        if (close != std::string_view::npos) end = close + 1;
      } else if (f.rule == lint::UnheldCharacterRule()) {
        std::size_t next = at;
        lint::DecodeUtf8(text, next);
        end = next;
      }
      std::string message = context.toUtf8(part.Message(f));
      message += " [code " + std::to_string(f.code) + "]";
      found.push_back({at, end, std::string(rule.id), std::move(message)});
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const TextFinding& a, const TextFinding& b) { return a.begin < b.begin; });
  return found;
}

std::vector<DocumentLinter::Fix> DocumentLinter::SuppressionFixes(std::string_view path,
                                                                  std::string_view text,
                                                                  std::size_t begin,
                                                                  const std::string& rule) const {
  std::vector<Fix> fixes;
  const std::size_t ruleIndex = lint::RuleIndexOfId(rule);
  if (ruleIndex == lint::Rules().size() || !lint::IsHideable(ruleIndex)) return fixes;
  const codepages::CodePage& codePage = *codepages::Find(settings_.codePage);
  const SourceBytes bytes(codePage, text);
  const std::string_view source = bytes.Bytes();
  const std::size_t at = bytes.ByteOffset(begin);
  Scanned scanned;
  lint::ScanSource(source, ScanOptionsOf(codePage, Nested()), scanned);
  const auto pragma = std::find_if(scanned.pragmas.begin(), scanned.pragmas.end(),
                                   [&](const lint::SourcePragma& p) { return p.at.offset == at; });
  const LineIndex lines(source);
  // A pragma's lines, or the line of a finding that is no pragma's (an unclosed string): each
  // fix below is offered only once linting the edited text shows it works there.
  const std::size_t first =
      pragma == scanned.pragmas.end() ? lines.LineOf(at) : pragma->at.line - 1;
  const std::size_t last = pragma == scanned.pragmas.end()
                               ? first
                               : lines.LineOf(pragma->at.offset + 1 + pragma->text.size());
  const auto textEdit = [&](std::size_t from, std::size_t to, std::string inserted) {
    return TextEdit{bytes.TextOffset(from), bytes.TextOffset(to), std::move(inserted)};
  };
  const auto alone = [&](const lint::SourceComment& c) {
    const std::size_t line = c.at.line - 1;
    const std::string_view before =
        source.substr(lines.Start(line), c.at.offset - lines.Start(line));
    const std::string_view after = source.substr(c.end, lines.End(source, line) - c.end);
    return Trimmed(before).empty() && Trimmed(after).empty();
  };
  std::vector<Fix> candidates;
  for (const lint::SourceComment& c : scanned.comments) {
    const std::string_view comment = Trimmed(c.text);
    if (comment.substr(0, kSuppressionMark.size()) != kSuppressionMark) continue;
    const std::size_t line = c.at.line - 1;
    if ((line >= first && line <= last) || (line + 1 == first && alone(c))) {
      const std::size_t end =
          static_cast<std::size_t>(comment.data() - source.data()) + comment.size();
      candidates.push_back(
          {"Add " + rule + " to the suppression here", textEdit(end, end, ", " + rule)});
    }
  }
  const std::string comment = "(* plchook-lint: ignore " + rule + " *)";
  const std::size_t lineEnd = lines.End(source, last);
  candidates.push_back(
      {"Suppress " + rule + " on this line", textEdit(lineEnd, lineEnd, " " + comment)});
  const std::size_t start = lines.Start(first);
  std::size_t indent = start;
  while (indent < source.size() && (source[indent] == ' ' || source[indent] == '\t')) ++indent;
  const std::size_t firstEnd = lines.End(source, first);
  const std::string_view ending = source.substr(
      firstEnd, (first + 1 < lines.Lines() ? lines.Start(first + 1) : firstEnd) - firstEnd);
  candidates.push_back(
      {"Suppress " + rule + " with a comment above",
       textEdit(start, start,
                std::string(source.substr(start, indent - start)) + comment +
                    std::string(ending.empty() ? std::string_view("\n") : ending))});
  if (text.size() > kVerifiedFixBytes) {
    fixes.push_back(std::move(candidates.front()));
    return fixes;
  }
  const std::vector<TextFinding> before = Lint(path, text);
  const std::size_t fixed = static_cast<std::size_t>(
      std::count_if(before.begin(), before.end(),
                    [&](const TextFinding& f) { return f.begin == begin && f.rule == rule; }));
  for (Fix& candidate : candidates) {
    std::string edited(text);
    edited.replace(candidate.edit.begin, candidate.edit.end - candidate.edit.begin,
                   candidate.edit.text);
    if (fixed > 0 && Lint(path, edited).size() + fixed == before.size()) {
      fixes.push_back(std::move(candidate));
      // An existing comment extended is the one fix; else both forms of a new one.
      if (fixes.back().title.rfind("Add ", 0) == 0) break;
    }
  }
  return fixes;
}

std::optional<KeyAt> DocumentLinter::KeyUnder(std::string_view text, std::size_t offset) const {
  const codepages::CodePage& codePage = *codepages::Find(settings_.codePage);
  const SourceBytes bytes(codePage, text);
  const std::string_view source = bytes.Bytes();
  const std::size_t at = bytes.ByteOffset(offset);
  Scanned scanned;
  lint::ScanSource(source, ScanOptionsOf(codePage, Nested()), scanned);
  for (const lint::SourcePragma& p : scanned.pragmas) {
    const std::size_t textBegin = p.at.offset + 1, textEnd = textBegin + p.text.size();
    if (at < textBegin || at > textEnd) continue;
    std::optional<KeyAt> best;
    for (const KeyAt& key : kKeys) {
      const std::size_t size = key.key.size();
      const std::size_t from = at >= textBegin + size ? at - size : textBegin;
      for (std::size_t i = from; i <= at && i + size <= textEnd; ++i) {
        if (i + size > at && lint::SameLetters(source.substr(i, size), key.key) &&
            (!best || size > best->end - best->begin)) {
          best = key;
          best->begin = i;
          best->end = i + size;
        }
      }
    }
    if (best) {
      best->begin = bytes.TextOffset(best->begin);
      best->end = bytes.TextOffset(best->end);
    }
    return best;
  }
  return std::nullopt;
}

bool DocumentLinter::InPragma(std::string_view text, std::size_t offset) const {
  const codepages::CodePage& codePage = *codepages::Find(settings_.codePage);
  const SourceBytes bytes(codePage, text);
  const std::size_t at = bytes.ByteOffset(offset);
  Scanned scanned;
  lint::ScanSource(bytes.Bytes(), ScanOptionsOf(codePage, Nested()), scanned);
  // One still being written runs to the end.
  return (scanned.unclosedPragma != std::string_view::npos && at > scanned.unclosedPragma) ||
         std::any_of(scanned.pragmas.begin(), scanned.pragmas.end(),
                     [&](const lint::SourcePragma& p) {
                       return at > p.at.offset && at <= p.at.offset + 1 + p.text.size();
                     });
}

}  // namespace plchook::lint_server
