// Commands for the pragma check: one pragma, or every pragma of IEC source files.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "configuration.h"
#include "lint.h"
#include "lint_run.h"
#include "message_line.h"
#include "plchook.h"
#include "report_set.h"
#include "report_writers.h"
#include "text.h"
#include "windows_files.h"

namespace plchook_host {
namespace {

namespace lint = plchook::lint;

// Looks the hook up once and wraps it in the three-argument form the lint expects, filling the
// hook's first three parameters with zeros. The function returned keeps the bare pointer, so it
// may be called only while the DLL behind `dll` stays loaded.
lint::PragmaCheck HookCheck(HookDll& dll) {
  auto* hook = dll.Require<plchook::hooks::HDllCheckPragma>();
  return [hook](const char* text, int32_t* count, PragmaMessage* records) {
    return hook(0, 0, 0, text, count, records);
  };
}

void Complain(const std::string& text) {
  PrintError("plchook-host: %s\n", lint::MessageLine(text).c_str());
}

// A report as it is made: on standard output ("-"), or in its file, which it replaces whole once
// complete (made after the walk has listed the sources, so it is never one of them).
class ReportFile final : public lint::ReportDestination {
 public:
  explicit ReportFile(const std::string& file) : file_(file) {}
  bool Write(std::string_view piece, std::string& reason) override {
    if (file_ == "-") {
      plchook_host::Write(stdout, piece);
      return true;
    }
    if (!replacing_) replacing_ = std::make_unique<plchook::windows_files::ReplacingFile>(file_);
    return replacing_->Write(piece, reason);
  }
  // An empty report still makes its file.
  bool Close(std::string& reason) override {
    if (file_ == "-") return true;
    if (!replacing_) replacing_ = std::make_unique<plchook::windows_files::ReplacingFile>(file_);
    return replacing_->Commit(reason);
  }

 private:
  std::string file_;
  std::unique_ptr<plchook::windows_files::ReplacingFile> replacing_;
};

}  // namespace

int RunCheckPragma(Invocation& call) {
  const Arguments args = ParseArguments(call, {"--file"}, {});
  std::string text;
  if (args.values.count("--file") != 0 && args.positional.empty()) {
    text = ReadWholeFile(args.values.at("--file"));
  } else if (args.values.count("--file") == 0 && args.positional.size() == 1) {
    text = args.positional[0] == "-" ? ReadStandardInput()
                                     : Utf8ToAnsi(args.positional[0], "the pragma text");
  } else {
    Usage(call, "one pragma text expected");
  }
  PragmaMessage records[PLCHOOK_PRAGMA_MAX_MESSAGES] = {};
  int32_t count = 0;
  const int32_t result = HookCheck(call.dll)(text.c_str(), &count, records);
  for (int32_t i = 0; i < count && i < PLCHOOK_PRAGMA_MAX_MESSAGES; ++i) {
    records[i].text[sizeof records[i].text - 1] = '\0';
    Print("record %d: code %d, flag %u: %s\n", i, records[i].code, records[i].flag,
          lint::EscapeControls(AnsiToUtf8(records[i].text)).c_str());
  }
  Print("result %d (%d message(s))\n", result, count);
  return result == 1 ? kExitOk : kExitFindings;
}

int RunLint(Invocation& call) {
  lint::LintArguments args;
  plchook::windows_files::WindowsFiles files;
  // The repository's settings first: the command line overrides them.
  if (const std::string wrong =
          lint::ReadConfiguration(call.args, lint::LintOptions(), files, args);
      !wrong.empty()) {
    Complain(wrong);
    return kExitError;
  }
  const std::string wrong = lint::ParseLintArguments(call.args, lint::LintOptions(), args);
  if (!wrong.empty()) Usage(call, lint::MessageLine(wrong));
  lint::LintContext context{HookCheck(call.dll), AnsiToUtf8, AnsiScanOptions()};
  context.scan.nestedComments = args.nestedComments;
  args.codePage = AnsiCodePage();
  // One file at a time: the DLL is any hook DLL, loaded as the host loads it, and the host calls
  // its check from one thread.
  args.jobs = 1;
  const std::string dll = call.dll.LoadedPath();
  const lint::ToolInfo tool{"plchook-host", ToolVersion(), dll.substr(dll.find_last_of("\\/") + 1),
                            call.dll.Version()};
  if (args.listRules) {
    if (args.output.empty()) {
      plchook_host::Write(stdout, args.format.rules(tool));
    } else if (const std::string refused =
                   lint::WriteRuleList(args, args.format.rules(tool), files);
               !refused.empty()) {
      throw Error(refused);
    }
    return kExitOk;
  }
  lint::RunReports reports(args, context.toUtf8, tool, [](const std::string& file) {
    return std::unique_ptr<lint::ReportDestination>(std::make_unique<ReportFile>(file));
  });
  const lint::LintTotals totals = lint::LintPaths(args, context, files, reports.Writer(), Complain);
  if (totals.refused) return kExitError;
  const std::vector<std::string> failed = reports.Finish(totals);
  for (const std::string& message : failed) Complain(message);
  if (!failed.empty()) return kExitError;
  return lint::ExitStatus(totals);
}

}  // namespace plchook_host
