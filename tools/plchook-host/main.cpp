// plchook-host: loads a hook DLL the way the host does and drives its hooks from the command line.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "conform.h"
#include "help_text.h"
#include "host.h"
#include "lint_options.h"
#include "plchook_version.h"
#include "report_writers.h"
#include "text.h"

namespace plchook_host {
namespace {

namespace lint = plchook::lint;

// The lint's help: its options come from the lint's own table, and what columns count from its
// list of formats.
constexpr std::size_t kHelpWidth = 92;
const std::string kLintHelp =
    "Reads IEC 61131-3 sources (exports in the ANSI code page, text in UTF-8 or in UTF-16 with a\n"
    "BOM, the IEC text of PLCopen XML and of object files), converts their text to the ANSI code\n"
    "page as the host holds it, and hands every pragma {...} outside comments and string literals\n"
    "to HDllCheckPragma; each finding is reported at the pragma's opening brace. Comments are\n"
    "(* ... *), /* ... */ and // to the line end; block comments do not nest unless\n"
    "--nested-comments is given (then each kind nests within itself). Strings are '...' and\n"
    "\"...\" with $ escapes. A pragma ends at its first }, as the host reads it.\n"
    "These are findings of the lint itself (code 0): a string still open at the end of its line\n"
    "(scanning goes on at the next line), a block comment or a pragma still open at the end of\n"
    "the file.\n\n"
    "PATH is a file, a folder (its IEC source files, recursively) or - for standard input.\n" +
    lint::LintOptionsHelp(lint::LintOptions()) + lint::kSuppressionHelp +
    lint::FillLines(
        "Columns are " + lint::ColumnUnits() +
            ". Reports are UTF-8; lines end in LF. A file that cannot be read, or a "
            "source with a NUL byte (UTF-16 text without a BOM, say), is reported on standard "
            "error and in the report, and the other files are still checked.",
        0, kHelpWidth) +
    "\n\n"
    "exit status: 0 no new findings, 1 new findings, 2 a file could not be read, a baseline\n"
    "that cannot be read or is none, or bad arguments\n\n"
    "examples:\n  plchook-host lint examples/parameters.st\n"
    "  plchook-host lint --format sarif --output lint.sarif src/\n"
    "  plchook-host lint --format=github src/\n  cat x.st | plchook-host lint -\n";

const std::string kLintSynopsis = lint::LintSynopsis(lint::LintOptions(), 0, SIZE_MAX);

// conform's help: the checks' names come from its table.
const std::string kConformHelp =
    "Runs named checks against the hook DLL (--dll, default plchook.dll beside plchook-host):\n" +
    plchook::conform::CheckNames() +
    ". Each runs in\n"
    "a child process of its own, from a private temporary folder holding copies of the DLL and\n"
    "of the stand-ins (an editor and a dialog library); libraries the DLL imports are found in\n"
    "its own folder. A crash, or a check that makes no progress for the time limit, fails that\n"
    "check and the run goes on. One line per check: pass, fail with the reason and how to\n"
    "replay it (--seed N --only CHECK), or skip with why it could not run; a check that took\n"
    "longer than the limit in all, progressing, is given its time. Then 'N passed, M failed,\n"
    "K skipped'. --list says what each check proves.\n"
    "  --seed N           the seed of every random choice (default: from the clock)\n"
    "  --only CHECK,...   run these checks only\n"
    "  --skip CHECK,...   leave these checks out\n"
    "  --timeout-ms N     the longest a check may go without progress (a hook call, a load,\n"
    "                     a step), not its whole time; default " +
    std::to_string(plchook::conform::kDefaultTimeoutMs) +
    "\n"
    "  --format FORMAT    " +
    plchook::conform::FormatNames(true) +
    "\n"
    "  --output FILE      write the report to FILE instead of standard output\n\n"
    "exit status: 0 every check that was not left out ran and passed, 1 a check failed or\n"
    "could not run (skipped: no stand-ins, no display), 2 bad arguments or the DLL cannot be\n"
    "loaded\n\n"
    "examples:\n  plchook-host conform\n  plchook-host conform --dll other.dll --format junit "
    "--output conform.xml\n  plchook-host conform --seed 42 --only pragma\n"
    "  plchook-host conform --skip editing --timeout-ms 3000\n";

// Every command, with all it says about itself; a new command is one more entry.
const Command kCommands[] = {
    {"exports", "", "list every hook, found or missing",
     "Looks up each hook of the list by its exported name and prints 'found' or 'MISSING'\n"
     "before it, then how many were found.\n\n"
     "exit status: 0 all found, 1 a hook is missing, 2 the DLL cannot be loaded\n\n"
     "example:\n  plchook-host exports\n",
     RunExports},
    {"fixed", "", "call every fixed-answer hook and print its answer",
     "Calls each hook that answers with a fixed value, with no arguments, and prints its "
     "answer.\n\n"
     "exit status: 0 done, 2 the DLL cannot be loaded or lacks one of them\n\n"
     "example:\n  plchook-host fixed\n",
     RunFixed},
    {"offset", "LETTER C0 [C1] [--flag N]",
     "IEC address offset of a size letter and its components",
     "Calls HDllGetIECAddressOffsetEx for the address %LETTER C0.C1 and prints the offset and the\n"
     "hook's result. LETTER is one character of the ANSI code page: B (byte), W (word), D\n"
     "(double word); any other letter is a bit address, C0 the byte and C1 the bit. C0 and C1\n"
     "are decimal from 0 to 65535 (C1 defaults to 0; leading zeros are decimal, 010 is ten).\n"
     "--flag N passes N (decimal, signed 32-bit) as the hook's flag argument.\n\n"
     "exit status: 0 the hook returned 1, 1 it returned something else, 2 bad arguments\n\n"
     "examples:\n  plchook-host offset W 3\n  plchook-host offset X 2 5\n"
     "  plchook-host offset W 3 --flag 1\n",
     RunOffset},
    {"eci-path", "PATH", "open project PATH and print the ECI file found beside it",
     "Opens the project PATH (HDllProjectOpen) and prints the ECI file HDllGetECIPath finds\n"
     "beside it: a file whose name ends in .ECI, in any case, in PATH's folder. The project\n"
     "file itself need not exist; its folder must.\n\n"
     "exit status: 0 an ECI file was found, 1 none was, 2 the folder does not exist, PATH has\n"
     "characters the ANSI code page cannot write or is longer than the hook takes (255 bytes)\n\n"
     "example:\n  plchook-host eci-path projects/Line/Line.pro\n",
     RunEciPath},
    {"clean-eci", "PATH [--dry-run]",
     "remove the ECI files beside PATH not named after its stem; list them",
     "Runs the ECI clean-up after a compile (HDllPostCompileECI) for the project PATH: the ECI\n"
     "files in PATH's folder whose names do not begin with PATH's stem (case-sensitive) are\n"
     "deleted; the file PATH names is always kept. Lists each ECI file as removed or kept.\n"
     "--dry-run lists what would be removed without calling the hook or deleting anything.\n\n"
     "exit status: 0 done, 2 the folder does not exist or PATH cannot be passed to the hook\n\n"
     "examples:\n  plchook-host clean-eci projects/Line/Line.pro --dry-run\n"
     "  plchook-host clean-eci projects/Line/Line.pro\n",
     RunCleanEci},
    {"check-pragma", "TEXT | --file F | -",
     "check one pragma text; print each record and the result",
     "Checks one pragma text with HDllCheckPragma and prints each message record (code, flag,\n"
     "message with control characters escaped) and the hook's result. The text is TEXT\n"
     "(converted to the ANSI code page), the bytes of file F, or the bytes of standard input\n"
     "(-), line ends included.\n\n"
     "exit status: 0 no finding, 1 findings, 2 bad arguments or unreadable input\n\n"
     "examples:\n  plchook-host check-pragma 'MIN=10 MAX=5 value=7'\n"
     "  plchook-host check-pragma --file pragma.txt\n",
     RunCheckPragma},
    {"lint", kLintSynopsis.c_str(), "check every pragma {...} of IEC 61131-3 sources",
     kLintHelp.c_str(), RunLint},
    {"edit-box", "TEXT", "edit TEXT in notepad.exe; print what was saved",
     "Runs both phases of HDllBoxProperties: TEXT (converted to the ANSI code page) is written to\n"
     "tmp.xml in the current directory and edited in notepad.exe; when the editor ends, the\n"
     "saved text is printed as it was saved.\n\n"
     "exit status: 0 edited and fetched, 1 a phase failed (its result is explained), 2 bad\n"
     "arguments\n\n"
     "example:\n  plchook-host edit-box '<box>text</box>'\n",
     RunEditBox},
    {"oem-input", "TYPE TEXT1 TEXT2", "run the parameter manager's OEM input for list TYPE",
     "Asks HDllParameterManagerHasOEMInput whether list TYPE has an OEM input; it answers 1 for\n"
     "variables, instance and template (in any case), 0 for every other type. For those, runs\n"
     "HDllParameterManagerOEMInput with TEXT1 and TEXT2, which shows ParameterManager.dll's\n"
     "dialog, and prints its result and the text received.\n\n"
     "exit status: 0 the input ran and returned 1, 1 no OEM input for TYPE or the input returned\n"
     "something else, 2 bad arguments\n\n"
     "example:\n  plchook-host oem-input variables 'first text' 'second text'\n",
     RunOemInput},
    {"conform",
     "[--dll PATH] [--seed N] [--only CHECK,...] [--skip CHECK,...] [--timeout-ms N] "
     "[--format F]",
     "run every check against the hook DLL, each in a child process; conform --list: the checks",
     kConformHelp.c_str(), RunConform},
};

// Puts the DLL name behind the program's own folder, so the default does not depend on the current
// directory: C:\tools\plchook-host.exe gives C:\tools\plchook.dll.
std::string DefaultDllPath() {
  const std::string self = WideToUtf8(ToolPath());
  // Either separator counts, and the last one of either kind ends the folder part.
  const std::size_t slash = self.find_last_of("\\/");
  // The slash + 1 keeps the separator in the prefix. A path without a separator yields the bare
  // name plchook.dll.
  return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "plchook.dll";
}

// Builds the command list from kCommands, so a new entry shows up here without a change to this
// text.
void PrintHelp() {
  Print(
      "usage: plchook-host [--dll PATH] [--version] [--help] COMMAND [ARGS]\n"
      "Loads a hook DLL as the host does (LoadLibrary, GetProcAddress by exported name) and\n"
      "calls its hooks.\n\n"
      "  --dll PATH   the hook DLL (default: plchook.dll beside plchook-host.exe)\n"
      "  --version    the version and commit of plchook-host, the version of the DLL it loads\n"
      "  --help       this text; COMMAND --help describes a command\n"
      "Options may stand anywhere; -- ends them.\n\ncommands:\n");
  for (const Command& c : kCommands) Print("  %-13s %s\n", c.name, c.summary);
  Print(
      "\nexit status: 0 done, 1 findings (a missing hook, no ECI file, pragma findings),\n"
      "2 errors (bad arguments, unreadable input, a DLL that cannot be loaded or lacks a hook)\n");
}

// The help goes in as an argument, not as the format. It may therefore hold percent signs, as the
// %LETTER in the text of offset does, and they are printed as they stand.
void PrintCommandHelp(const Command& c) {
  Print("usage: plchook-host [--dll PATH] %s %s\n\n%s", c.name, c.synopsis, c.help);
}

// Answers for two binaries: the tool from its own version resource and build commit, then the DLL
// by its path and version. A binary without a version resource gets a placeholder and does not
// change the exit status.
int PrintVersion(HookDll& dll) {
  const std::string own = ToolVersion();
  Print("plchook-host %s (commit %s)\n", own.empty() ? "(no version resource)" : own.c_str(),
        PLCHOOK_COMMIT);
  // The tool's own line leaves the buffer before the DLL is asked for its version, so it is seen
  // even if that step ends the process.
  std::fflush(stdout);
  const std::string version = dll.Version();
  Print("%s %s\n", dll.LoadedPath().c_str(),
        version.empty() ? "(no version resource)" : version.c_str());
  return kExitOk;
}

// Splits the command line into global options and the command's own arguments, then runs the first
// entry of kCommands with the given name. --version wins over everything else, and --help wins
// over running the command: "lint --help src/" describes lint and reads nothing. Mistakes are
// thrown as Error, which wmain turns into an exit status.
int Main(const std::vector<std::string>& argv) {
  std::string dllPath = DefaultDllPath();
  bool help = false, version = false;
  std::vector<std::string> rest;
  // Global options anywhere before "--"; the rest goes to the command in its order.
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (arg == "--") {
      // The "--" itself is copied too, so the command can still tell where options end: "lint --
      // --help" hands lint the two arguments "--" and "--help", and the second one is not taken
      // for a request for help.
      rest.insert(rest.end(), argv.begin() + static_cast<std::ptrdiff_t>(i), argv.end());
      break;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--dll") {
      // The check comes before ++i, which would otherwise step past the last argument. The next
      // argument is taken as the path whatever it looks like, and when --dll is given twice the
      // last one wins.
      if (i + 1 >= argv.size()) throw Error("--dll needs a path");
      dllPath = argv[++i];
    } else if (arg.rfind("--dll=", 0) == 0) {
      // Six is the length of "--dll=", so the rest of the argument is the path, further equals
      // signs included.
      dllPath = arg.substr(6);
    } else {
      // Options unknown here are not judged: "--format" belongs to lint or conform, and those
      // parse it themselves.
      rest.push_back(arg);
    }
  }
  // A local of this function, so it outlives the command that c.run starts, along with whatever
  // hook pointers that command took from it.
  HookDll dll(dllPath);
  if (version) return PrintVersion(dll);
  // A "--" in first place means that no command name came before it, so "plchook-host -- lint"
  // counts as no command.
  if (rest.empty() || rest[0] == "--") {
    if (help) {
      PrintHelp();
      return kExitOk;
    }
    throw Error("no command given; plchook-host --help lists them");
  }
  const std::string& name = rest[0];
  for (const Command& c : kCommands) {
    // Names match exactly, case included; there are no abbreviations.
    if (name != c.name) continue;
    if (help) {
      PrintCommandHelp(c);
      return kExitOk;
    }
    // The command gets its arguments without its own name: "--dll x.dll offset W 3" arrives at
    // offset as "W" and "3". Its table entry goes along as well, so that usage messages can quote
    // the synopsis.
    Invocation call{dll, std::vector<std::string>(rest.begin() + 1, rest.end()), c};
    return c.run(call);
  }
  // Reached when no entry matched. With "--format sarif lint src/" the first remaining argument is
  // "--format", and this message says more than "unknown command" would.
  if (name.rfind("-", 0) == 0) {
    throw Error("unknown option '" + name + "' before the command; command options follow it");
  }
  throw Error("unknown command '" + name + "'; plchook-host --help lists them");
}

}  // namespace
}  // namespace plchook_host

// Takes the wide command line, so that characters outside the ANSI code page survive, and turns it
// into UTF-8 for the rest of the program. It is also the one place where exceptions become a
// message on standard error and exit status 2.
int wmain(int argc, wchar_t** argv) {
  // Has to come before the first output, which includes the error message in the handler below.
  plchook_host::PrepareStandardStreams();
  try {
    std::vector<std::string> args;
    // Starts at 1 to leave out the program's name.
    for (int i = 1; i < argc; ++i) args.push_back(plchook_host::WideToUtf8(argv[i]));
    return plchook_host::Main(args);
  } catch (const std::exception& e) {
    // What the command had already printed goes out first, so that the error follows it when both
    // streams share one console or file.
    std::fflush(stdout);
    plchook_host::PrintError("plchook-host: %s\n", e.what());
    return plchook_host::kExitError;
  }
}
