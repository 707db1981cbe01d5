// plchook-lint: the lint of plchook-host without a hook DLL, on Linux and on Windows alike. The
// DLL's own pragma check is built in, folding as the DLL folds under the ANSI code page given by
// --codepage. What it needs of its system is in platform.h.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "codepage.h"
#include "configuration.h"
#include "lint.h"
#include "lint_options.h"
#include "lint_run.h"
#include "message_line.h"
#include "platform.h"
#include "plchook_version.h"
#include "pragma/checker.h"
#include "report_set.h"
#include "report_writers.h"

namespace plchook::lint_program {
namespace {

namespace lint = plchook::lint;
namespace codepages = plchook::codepages;

// Status 1, for new findings, has no constant here because it comes from lint::ExitStatus.
constexpr int kExitOk = 0, kExitErrors = 2;

// The lint's options, with plchook-lint's own.
std::vector<lint::LintOption> Options() {
  std::vector<lint::LintOption> all = lint::LintOptions();
  all.insert(all.begin(), lint::CodePageOption());
  all.push_back(lint::JobsOption());
  return all;
}

std::string Usage() {
  return "usage: plchook-lint " + lint::LintSynopsis(Options(), 20, 92) +
         "\n       plchook-lint --list-rules [--format FORMAT]"
         "\n       plchook-lint server   (a language server for editors, on standard input and "
         "output)";
}

void Complain(const std::string& text) {
  WriteStandardError("plchook-lint: " + lint::MessageLine(text));
}

// A report on standard output ("-"), or in its file.
class Destination final : public lint::ReportDestination {
 public:
  explicit Destination(const std::string& file) : file_(file), out_(file == "-" ? "" : file) {}
  bool Write(std::string_view piece, std::string& reason) override {
    return file_ == "-" ? WriteStandardOutput(piece, reason) : out_.Write(piece, reason);
  }
  bool Close(std::string& reason) override { return file_ == "-" || out_.Close(reason); }

 private:
  std::string file_;
  ReportFile out_;
};

int UsageError(const std::string& why) {
  WriteStandardError("plchook-lint: " + lint::MessageLine(why) +
                     " (plchook-lint --help says more)");
  return kExitErrors;
}

// All of `text` to standard output, or the exit status of a failure, named with what and why.
int Print(const std::string& text, const char* what) {
  std::string reason;
  if (WriteStandardOutput(text, reason)) return kExitOk;
  Complain(std::string("cannot write ") + what + " to standard output: " + reason);
  return kExitErrors;
}

int PrintHelp() {
  return Print(
      Usage() +
          "\n\n"
          "Checks every pragma {...} of IEC 61131-3 sources with the pragma check of plchook.dll,\n"
          "built in: the same findings and exit status as 'plchook-host lint', without Windows or\n"
          "Wine. Sources (exports, UTF-8 and UTF-16 text, PLCopen XML, object files) are read as\n"
          "the host holds them, in an ANSI code page; letters are folded as the DLL folds them\n"
          "under that code page, and reports carry the sources' characters.\n\n"
          "PATH is a file, a folder (its IEC source files, recursively) or - for standard "
          "input.\n" +
          lint::LintOptionsHelp(Options()) +
          "  --version          the version of plchook-lint and its source commit\n" +
          lint::kSuppressionHelp +
          "\n"
          "exit status: 0 no new findings, 1 new findings, 2 a file could not be read, a baseline\n"
          "that cannot be read or is none, or bad arguments\n\n"
          "examples:\n  plchook-lint examples/parameters.st\n"
          "  plchook-lint --format sarif --output lint.sarif src/\n"
          "  plchook-lint --codepage 932 --format=github src/\n"
          "  plchook-lint --write-baseline lint-baseline.json src/\n"
          "  plchook-lint --baseline lint-baseline.json --ignore value-syntax src/\n",
      "the help");
}

// The program, whose resource failures Main turns into one line.
int Lint(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "server") return RunServer({args.begin() + 1, args.end()});
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") return PrintHelp();
    if (arg == "--version") {
      return Print(std::string("plchook-lint ") + PLCHOOK_VERSION_AND_COMMIT + "\n", "the version");
    }
  }
  lint::LintArguments parsed;
  parsed.jobs = std::max(1u, std::thread::hardware_concurrency());
  // The repository's settings first: the command line overrides them.
  if (const std::string wrong = lint::ReadConfiguration(args, Options(), Files(), parsed);
      !wrong.empty()) {
    Complain(wrong);
    return kExitErrors;
  }
  const std::string wrong = lint::ParseLintArguments(args, Options(), parsed);
  if (!wrong.empty()) return UsageError(wrong);
  const codepages::CodePage& codePage = *codepages::Find(parsed.codePageNumber);

  lint::LintContext context;
  context.check = [&codePage](const char* text, int32_t* count, PragmaMessage* records) {
    return plchook::pragma::CheckPragmaFolded(text, count, records, codePage.fold);
  };
  context.toUtf8 = [&codePage](std::string_view text) { return codepages::ToUtf8(codePage, text); };
  context.scan.nestedComments = parsed.nestedComments;
  const codepages::Encoder encoder(codePage);
  parsed.codePage = {parsed.codePageNumber,
                     [&encoder](char32_t c, std::string& out) { return encoder.Append(c, out); }};
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (codePage.fold.row[lead] == 0) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      context.scan.pairs[lead][trail] = codepages::Decode(codePage, pair, 2).length == 2;
    }
  }

  // The report file is made when its first piece is written: after the walk has listed the
  // sources, so that it is never one of them.
  const lint::ToolInfo tool{"plchook-lint", PLCHOOK_VERSION, "", ""};
  lint::SourceFiles& files = Files();
  std::string reason;
  if (parsed.listRules) {
    const std::string list = parsed.format.rules(tool);
    if (parsed.output.empty()) return Print(list, "the rule list");
    if (const std::string refused = lint::WriteRuleList(parsed, list, files); !refused.empty()) {
      Complain(refused);
      return kExitErrors;
    }
    return kExitOk;
  }
  lint::RunReports reports(parsed, context.toUtf8, tool, [](const std::string& file) {
    return std::unique_ptr<lint::ReportDestination>(std::make_unique<Destination>(file));
  });
  const lint::LintTotals totals =
      lint::LintPaths(parsed, context, files, reports.Writer(), Complain);
  if (totals.refused) return kExitErrors;
  const std::vector<std::string> failed = reports.Finish(totals);
  for (const std::string& message : failed) Complain(message);
  if (!failed.empty()) return kExitErrors;
  return lint::ExitStatus(totals);
}

}  // namespace

int Main(const std::vector<std::string>& args) {
  // Memory running out, wherever it does, ends the run with one line; what was written stays
  // whole, since every file is replaced only once complete.
  try {
    return Lint(args);
  } catch (const std::bad_alloc&) {
    Complain("out of memory: the run is stopped (fewer --jobs, or more memory, may let it end)");
  } catch (const std::system_error& e) {
    Complain(std::string("a system resource ran out: ") + e.what());
  }
  return kExitErrors;
}

}  // namespace plchook::lint_program
