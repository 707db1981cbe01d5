/*
 * Turns a command line into LintArguments by way of one table of option rows, and renders the help
 * and the synopsis from such rows. ParseLintArguments sorts the rows into flags and valued
 * options, refuses contrary flags, then lets each given option's row set its argument, flags
 * first. FinishLintArguments checks what only the whole shows and works out which rules are
 * ignored. Setters and checks answer with a message, empty for success; the first message ends the
 * parse and leaves in place what earlier setters stored.
 */
#include "lint_options.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "help_text.h"
#include "lint.h"
#include "message_line.h"
#include "options.h"
#include "pragma/rules.h"
#include "report_escapes.h"

namespace plchook::lint {
namespace {

// Only FormatHelp uses the width. The help texts in the table are printed with the line breaks
// they have, so each must be broken by hand to fit 92 - 21 = 71 characters.
constexpr std::size_t kHelpColumn = 21, kHelpWidth = 92;

// A comma-separated list of rule ids, each marked in `marked`.
std::string MarkRules(std::string_view option, std::string_view list, std::vector<bool>& marked) {
  // Starting afresh makes a later list replace an earlier one. The vector now has a place for
  // every rule, which tells an option given from one not given, whose vector is empty.
  marked.assign(Rules().size(), false);
  std::size_t start = 0;
  // With <= an empty last item is looked up too: "a," has size 2, the comma at 1 moves start to 2,
  // and the empty id there is checked like any other. For "a,b" start ends at 4, past the size 3,
  // and the loop stops.
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view id = list.substr(start, comma - start);
    start = comma + 1;
    const std::size_t rule = RuleIndexOfId(id);
    // An index equal to the number of rules means the id was not found; the test has to come
    // before the index is used on `marked`.
    if (rule == Rules().size()) {
      return std::string(option) + ": '" + ShownValue(id) +
             "' is no rule id (--list-rules lists them)";
    }
    marked[rule] = true;
  }
  return {};
}

// The formats' descriptions as lines of a row's help, which LintOptionsHelp indents.
std::string FormatHelp() {
  // The descriptions come already indented to the help column. LintOptionsHelp indents every line
  // after the first itself, so that much is taken off here, or those lines would stand at column
  // 42.
  std::string described = FormatDescriptions(kHelpColumn, kHelpWidth);
  const std::string indent = "\n" + std::string(kHelpColumn, ' ');
  for (std::size_t at = described.find(indent); at != std::string::npos;
       at = described.find(indent, at + 1)) {
    // The newline stays and only the 21 spaces after it go, so a line indented deeper keeps its
    // extra spaces.
    described.erase(at + 1, kHelpColumn);
  }
  return described;
}

// A row that takes its value as it is, and one that turns a choice on.
template <std::string LintArguments::*field>
std::string SetText(std::string_view value, LintArguments& args) {
  args.*field = value;
  return {};
}
template <bool LintArguments::*field>
std::string SetFlag(std::string_view, LintArguments& args) {
  args.*field = true;
  return {};
}

// On an unknown name the format set before is left as it was.
std::string SetFormat(std::string_view value, LintArguments& args) {
  const ReportFormat* format = FindFormat(value);
  if (format == nullptr) {
    return "--format is " + FormatNames(false) + ", not '" + ShownValue(value) + "'";
  }
  args.format = *format;
  return {};
}

// Requests add up rather than replace each other. Whether two share a file is left to
// FinishLintArguments, since an --output later on the line can still change the answer.
std::string AddReport(std::string_view value, LintArguments& args) {
  ReportRequest request;
  if (std::string wrong = ParseReportRequest(value, request); !wrong.empty()) return wrong;
  args.reports.push_back(std::move(request));
  return {};
}

// The extensions of a comma-separated list, each without a leading dot; empty items are dropped.
std::vector<std::string> SplitExtensions(std::string_view list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    std::string_view item = list.substr(start, comma - start);
    // The dot goes before the test for an empty item, so a lone "." is dropped as well:
    // ".st,,.,exp" gives "st" and "exp". Only one dot is removed.
    if (!item.empty() && item[0] == '.') item.remove_prefix(1);
    if (!item.empty()) items.emplace_back(item);
    start = comma + 1;
  }
  return items;
}

// A function rather than a text in the row, because the list is put together at run time and the
// table is constexpr.
std::string DefaultExtensionsHelp() { return "(default " + DefaultExtensionList() + "; any case)"; }

std::string SetEncoding(std::string_view value, LintArguments& args) {
  if (value == "auto") {
    args.encoding = EncodingChoice::Auto;
  } else if (value == "ansi") {
    args.encoding = EncodingChoice::Ansi;
  } else if (value == "utf-8") {
    args.encoding = EncodingChoice::Utf8;
  } else {
    return "--encoding is auto, ansi or utf-8, not '" + ShownValue(value) + "'";
  }
  return {};
}

std::string SetExtensions(std::string_view value, LintArguments& args) {
  args.extensionList = value;
  // The new list replaces the default extensions, it does not add to them. A value such as ","
  // leaves no item and is refused, but both fields have been overwritten by then.
  args.extensions = SplitExtensions(value);
  if (args.extensions.empty()) return "--extensions names no extension";
  return {};
}

// No function-local static: the table needs no guarded initialisation, which the msvc-check build
// cannot link.
constexpr LintOption kLintOptions[] = {
    {"--format", "FORMAT", "", "", FormatHelp, SetFormat},
    {"--output", "FILE", "", "write the report to FILE instead of standard output", nullptr,
     SetText<&LintArguments::output>},
    {"--report", "FORMAT=FILE", "",
     "also write a FORMAT report to FILE (- for standard output), byte for\n"
     "byte what --format FORMAT --output FILE writes; again for more",
     nullptr, AddReport},
    {"--nested-comments", "", "--no-nested-comments",
     "block comments nest, each kind within itself", nullptr,
     [](std::string_view, LintArguments& args) {
       // nestingGiven is set by both nesting flags: LintRun passes nestedComments on as a decision
       // for every source only when it is true.
       args.nestedComments = args.nestingGiven = true;
       return std::string();
     },
     Configured::Flag},
    {"--no-nested-comments", "", "--nested-comments",
     "block comments do not nest, whatever an export's header says", nullptr,
     [](std::string_view, LintArguments& args) {
       args.nestedComments = false;
       args.nestingGiven = true;
       return std::string();
     }},
    {"--encoding", "E", "",
     "what a source without a BOM or XML declaration is in: auto (default:\n"
     "UTF-8 when it is UTF-8 with a character past ASCII, else the ANSI\n"
     "code page), ansi or utf-8",
     nullptr, SetEncoding, Configured::Text},
    {"--extensions", "LIST", "",
     "the file name extensions a folder is searched for, comma-separated", DefaultExtensionsHelp,
     SetExtensions, Configured::List},
    {"--exclude", "GLOB", "",
     "leave out of a walk the files and folders GLOB matches, as a\n"
     ".gitignore does (a/**/b.st, build/, !keep.st), relative to the folder\n"
     "given; again for more, the last that matches deciding",
     nullptr,
     [](std::string_view value, LintArguments& args) {
       args.excludes.emplace_back(value);
       return std::string();
     },
     Configured::Each},
    {"--follow-links", "", "",
     "follow links to folders that lead outside the folders given too\n"
     "(those inside are followed always, each real folder once)",
     nullptr, SetFlag<&LintArguments::followLinks>, Configured::Flag},
    {"--select", "RULES", "",
     "report only the findings of these rules (ids, comma-separated);\n"
     "unclosed-comment and unclosed-pragma are always reported",
     nullptr,
     [](std::string_view value, LintArguments& args) {
       return MarkRules("--select", value, args.select);
     },
     Configured::List},
    {"--ignore", "RULES", "", "make no findings of these rules", nullptr,
     [](std::string_view value, LintArguments& args) {
       return MarkRules("--ignore", value, args.ignore);
     },
     Configured::List},
    {"--list-rules", "", "", "every rule id with its summary, in the words of --format, and exit",
     nullptr, SetFlag<&LintArguments::listRules>},
    {"--baseline", "FILE", "",
     "leave out the findings FILE holds (known) and report the new ones;\n"
     "its entries of files read but not met are counted and named as fixed",
     nullptr, SetText<&LintArguments::baseline>, Configured::Path},
    {"--write-baseline", "FILE", "",
     "write the run's findings to FILE, to commit; they are known for\n"
     "this run; with --baseline, only the known ones still met (it shrinks);\n"
     "the entries of files the run did not read are kept",
     nullptr, SetText<&LintArguments::writeBaseline>},
    // Read before the others, by ReadConfiguration.
    {"--config", "FILE", "",
     "read the settings from FILE, not from plchook-lint.toml of the current\n"
     "folder or the nearest folder above it",
     nullptr, [](std::string_view, LintArguments&) { return std::string(); }},
    {"--no-config", "", "", "read no plchook-lint.toml", nullptr,
     [](std::string_view, LintArguments&) { return std::string(); }},
};

// The row stores only the number; `codePage`, which the conversion uses, is not touched here.
constexpr LintOption kCodePageOption{"--codepage",
                                     "N",
                                     "",
                                     "the ANSI code page of the sources: 1252 (default) or 932",
                                     nullptr,
                                     [](std::string_view value, LintArguments& args) {
                                       // Compared as text, so another spelling of the number, such
                                       // as "01252", is refused.
                                       if (value != "1252" && value != "932") {
                                         return "--codepage is 1252 or 932, not '" +
                                                ShownValue(value) + "'";
                                       }
                                       args.codePageNumber = value == "932" ? 932u : 1252u;
                                       return std::string();
                                     },
                                     Configured::Text};

constexpr LintOption kJobsOption{
    "--jobs",
    "N",
    "",
    "threads: files, and the stretches of a large one, linted at once\n"
    "(default: one a processor); the report is the same for every N",
    nullptr,
    [](std::string_view value, LintArguments& args) {
      // strtoul needs a text ended by NUL, which a string_view does not promise.
      const std::string text(value);
      char* end = nullptr;
      const unsigned long jobs = std::strtoul(text.c_str(), &end, 10);
      // strtoul stops at the first character it cannot use, so "8x" leaves `end` at the x. It
      // takes a minus sign and wraps the number round, hence the look at the first character. A
      // number too large comes back as the greatest unsigned long and fails the upper bound, which
      // also makes the cast below lossless.
      if (text.empty() || *end != '\0' || text[0] == '-' || jobs == 0 || jobs > 1024) {
        return "--jobs is a number from 1 to 1024, not '" + ShownValue(text) + "'";
      }
      args.jobs = static_cast<unsigned>(jobs);
      return std::string();
    }};

}  // namespace

std::vector<LintOption> LintOptions() {
  // The rows are copied, but their texts are views of string literals, so a copy stays valid for
  // the whole run.
  return std::vector<LintOption>(std::begin(kLintOptions), std::end(kLintOptions));
}
LintOption CodePageOption() { return kCodePageOption; }
LintOption JobsOption() { return kJobsOption; }

// The vector must outlive the pointer and must not grow while it is held.
const LintOption* FindLintOption(const std::vector<LintOption>& options, std::string_view name) {
  const auto found = std::find_if(options.begin(), options.end(),
                                  [&](const LintOption& option) { return option.name == name; });
  return found == options.end() ? nullptr : &*found;
}

std::string ParseLintArguments(const std::vector<std::string>& args,
                               const std::vector<LintOption>& options, LintArguments& parsed) {
  // ParseOptions has to know which names take a value, or it could not tell the value of `--name
  // value` from a path.
  std::vector<std::string> valued, flags;
  for (const LintOption& option : options) {
    (option.value.empty() ? flags : valued).emplace_back(option.name);
  }
  Options given;
  if (std::string wrong = ParseOptions(args, valued, flags, given); !wrong.empty()) return wrong;
  // All contraries are checked before any setter runs. Only flags of this command line count: one
  // that contradicts a value already in `parsed` simply overrides it.
  for (const std::string& flag : given.flags) {
    // Used without a null test: the names ParseOptions was offered come from these same rows.
    const LintOption& option = *FindLintOption(options, flag);
    if (!option.contrary.empty() && given.Has(std::string(option.contrary))) {
      return flag + " and " + std::string(option.contrary) + " say the opposite";
    }
  }
  for (const std::string& flag : given.flags) {
    if (std::string wrong = FindLintOption(options, flag)->set({}, parsed); !wrong.empty()) {
      return wrong;
    }
  }
  // In the command line's order: of an option given twice the last counts, and one that adds
  // (--report) adds each.
  for (const auto& [name, value] : given.valuesInOrder) {
    // In CI an empty value is a variable not set: taken, it would say nothing of that.
    if (value.empty()) return name + " is given an empty value";
    if (std::string wrong = FindLintOption(options, name)->set(value, parsed); !wrong.empty()) {
      return wrong;
    }
  }
  // This comes after all setters because it needs the final --output, --select and --ignore,
  // whatever their order on the line.
  if (std::string wrong = FinishLintArguments(parsed); !wrong.empty()) return wrong;
  parsed.paths = given.positional;
  // Listing the rules reads no source, so it needs no path.
  if (parsed.paths.empty() && !parsed.listRules) return "no file, folder or - given";
  if (std::find(parsed.paths.begin(), parsed.paths.end(), std::string()) != parsed.paths.end()) {
    return "an empty path is given";
  }
  if (std::count(parsed.paths.begin(), parsed.paths.end(), "-") > 1) {
    return "- is given twice: standard input is read once";
  }
  return {};
}

// Can be called again after a change: `ignored` is built anew from `select` and `ignore`, which
// are left as they are.
std::string FinishLintArguments(LintArguments& args) {
  // Two reports in one file would be written over each other.
  std::vector<std::string> files{args.output.empty() ? "-" : args.output};
  for (const ReportRequest& report : args.reports) {
    // Names are compared as written, so "a.txt" and "./a.txt" pass here; LintRun compares its
    // targets by identity. With no --output the list starts with "-", so a --report to "-" is
    // refused at once.
    if (std::find(files.begin(), files.end(), report.file) != files.end()) {
      return report.file == "-" ? "--report: two reports on standard output; give --output a file"
                                : "--report: two reports to " + DisplayName(report.file) +
                                      "; give each a file of its own";
    }
    files.push_back(report.file);
  }
  // `ignore` is empty when the option was not given, and the loop then does nothing.
  for (std::size_t rule = 0; rule < args.ignore.size(); ++rule) {
    if (args.ignore[rule] && StopsTheCheck(rule)) {
      return "--ignore: '" + std::string(Rules()[rule].id) +
             "' cannot be ignored: " + std::string(WhyNotHideable(rule));
    }
  }
  args.ignored.assign(Rules().size(), false);
  for (std::size_t rule = 0; rule < Rules().size(); ++rule) {
    // An empty `select` means every rule is selected. Rules that stop the check stay reported even
    // when a list leaves them out.
    const bool unselected = !args.select.empty() && !args.select[rule] && !StopsTheCheck(rule);
    // Ignoring wins over selecting: with A and B selected and B ignored, B is ignored and A is
    // not.
    args.ignored[rule] = unselected || (!args.ignore.empty() && args.ignore[rule]);
  }
  return {};
}

std::string LintOptionsHelp(const std::vector<LintOption>& options) {
  std::string help;
  for (const LintOption& option : options) {
    std::string named = "  " + std::string(option.name);
    if (!option.value.empty()) named += " " + std::string(option.value);
    help += named;
    // At least one space must part the name from its help. "  --format FORMAT" has 17 characters
    // and gets 4 spaces; "  --report FORMAT=FILE" has 22, so its help starts on the next line.
    if (named.size() + 1 > kHelpColumn) {
      help += "\n" + std::string(kHelpColumn, ' ');
    } else {
      help += std::string(kHelpColumn - named.size(), ' ');
    }
    const std::string text = option.valuesHelp == nullptr ? std::string(option.help)
                             : option.help.empty()
                                 ? option.valuesHelp()
                                 : std::string(option.help) + "\n" + option.valuesHelp();
    // The first line already stands at the help column, the others are indented here. A newline at
    // the end of the text makes no blank line. The newline that ends a row is written only in this
    // loop, so a row must have some help text.
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      if (start != 0) help += std::string(kHelpColumn, ' ');
      help.append(text, start, end - start);
      help += '\n';
      start = end + 1;
    }
  }
  return help;
}

std::string LintSynopsis(const std::vector<LintOption>& options, std::size_t column,
                         std::size_t width) {
  // Each option with its value is one word of the filling: its own space is held apart.
  constexpr char kHeld = '\x1f';
  std::string words;
  for (const LintOption& option : options) {
    words += "[" + std::string(option.name);
    // Held this way, "--format" and "FORMAT" cannot be parted by a line break.
    if (!option.value.empty()) words += kHeld + std::string(option.value);
    words += "] ";
  }
  std::string synopsis = FillLines(words + "PATH...", column, width);
  // One character replaces one, so the line widths FillLines counted still hold.
  std::replace(synopsis.begin(), synopsis.end(), kHeld, ' ');
  return synopsis;
}

// Printed with its own line breaks. The declaration in the header gives the array external
// linkage, which a const at namespace scope would otherwise lack.
const char kSuppressionHelp[] =
    "A comment 'plchook-lint: ignore RULE[,RULE...]' (in any case) on a finding's line, or\n"
    "alone on the line above it, suppresses its findings of those rules; one that names an\n"
    "unknown rule or suppresses nothing is a finding. An unclosed comment or pragma, after\n"
    "which the rest of its file was not checked, is neither suppressed nor baselined.\n";

}  // namespace plchook::lint
