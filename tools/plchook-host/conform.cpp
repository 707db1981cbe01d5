// plchook-host conform: the runner. Each check runs in a child process (this program again, with a
// hidden --child argument) started in a private temporary folder that holds a copy of this
// program, of the DLL under test and of the stand-ins, so that the platform's searches for the
// DLL, the editor and the dialog library find those copies first. The child counts its progress in
// memory it shares with the runner, whose time limit bounds the time between two steps.
#include "conform.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "conform_support.h"
#include "text.h"
#include "win32_handles.h"

namespace plchook_host {
namespace conform {
namespace {

constexpr DWORD kDefaultTimeoutMs = 60000;
// Only ends the child. The verdict comes from Outcome::timedOut, which is tested before any exit
// code.
constexpr UINT kTimedOutExitCode = 0xC0DE0001;
// How often the runner looks at a child's progress; a limit is kept to within this.
constexpr DWORD kProgressPollMs = 50;

// Declared here because RunAsChild calls it ahead of its definition. It stays out of kChecks, so
// --list, --only and --skip do not know it.
void CheckProbe(const ChildContext& context, Report& report);

}  // namespace

const CheckInfo kChecks[] = {
    {"load", "loads and unloads 1,000 times without growing handles or committed memory", CheckLoad,
     false},
    {"exports", "the eighteen hooks under the exact names the host looks up", CheckExports, false},
    {"callconv", "every hook leaves the stack to the caller (cdecl) and keeps EBX, ESI, EDI, EBP",
     CheckCallingConvention, true},
    {"fixed", "the ten fixed hooks with no arguments and with junk: no crash, answers reported",
     CheckFixedAnswers, false},
    {"junk", "junk in every unread position, extra arguments, nulls where the host passes them",
     CheckJunk, true},
    {"pragma", "seeded and hard pragma texts before a no-access page, records fenced by canaries",
     CheckPragma, false},
    {"address", "the address offset writes its result and nothing else", CheckAddress, false},
    {"projectfiles",
     "ECI path within 256 bytes; no file deleted outside the project folder or not an ECI file",
     CheckProjectFiles, false},
    {"editing", "editor wait sleeps, survives a busy queue, keeps WM_QUIT; bounded fetch; dialog",
     CheckEditing, true},
};
const std::size_t kCheckCount = sizeof kChecks / sizeof kChecks[0];

// ---- Report: written by the child, read by the runner ----

namespace {
// Global because the exception filter receives nothing but the exception and still has to find the
// result file.
std::string gResultPath;
// The step last written, so that Report::Step can leave out repeats.
char gStep[512];
// Points into gProgressView; null in the runner and in a child started without --progress, where
// Progress does nothing.
volatile LONG* gProgress = nullptr;
// Held to the child's end, as are the DLLs and the handles every check counts from.
plchook::KernelHandle gProgressMapping;
plchook::MappedView gProgressView;

// Opens and closes the file for each line, so lines already written outlive a crash or a forced
// end. Line breaks inside the text become spaces, since ReadLines takes each LF as the end of a
// record. If the file cannot be opened the line is dropped, and the runner then judges by what is
// left.
void AppendLine(const std::string& path, const std::string& line) {
  const plchook::FileHandle file(::CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                               nullptr));
  if (!file) return;
  std::string text = line;
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  text += "\n";
  DWORD written = 0;
  ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Writes a line such as "crash C0000005 00401234", which RunChildProcess takes apart by position:
// eight hex digits, a space, the address. The text is built in a stack buffer, and the process
// then ends with the exception's code, so no verdict line follows from the check.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
  char line[128];
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  std::snprintf(line, sizeof line, "crash %08lX %p",
                static_cast<unsigned long>(record->ExceptionCode), record->ExceptionAddress);
  AppendLine(gResultPath, line);
  ::TerminateProcess(::GetCurrentProcess(), record->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}
}  // namespace

// The runner only asks whether the count has changed, so its wrapping round does no harm.
void Progress() {
  if (gProgress != nullptr) ::InterlockedIncrement(gProgress);
}

void Report::Append(const std::string& line) { AppendLine(path_, line); }

// Every call counts as progress, but only a new text is written: a loop that names the same step a
// thousand times stays within the time limit and adds one line.
void Report::Step(const std::string& what) {
  Progress();
  if (what == gStep) return;
  std::snprintf(gStep, sizeof gStep, "%s", what.c_str());
  Append("step " + what);
}

void Report::Note(const std::string& what) { Append("note " + what); }

// Keeps the first three reasons and counts the rest: five failures end as "a; b; c (and 2 more)".
// Finish has the same 3 written out, so the two must change together.
void Report::Fail(const std::string& why) {
  constexpr int kShown = 3;
  if (failures_ < kShown) first_ += (failures_ > 0 ? "; " : "") + why;
  ++failures_;
}

// A later reason replaces an earlier one, a failure outranks it in Finish, and an empty reason
// counts as a pass.
void Report::Skip(const std::string& why) { skip_ = why; }

// Writes the one verdict line the runner looks for, so it comes last in a child. The runner goes
// by that line; it turns to the exit code only when neither a verdict nor a crash was written.
int Report::Finish() {
  if (failures_ > 0) {
    Append("fail " + first_ +
           (failures_ > 3 ? " (and " + std::to_string(failures_ - 3) + " more)" : ""));
    return 1;
  }
  Append(skip_.empty() ? "pass" : "skip " + skip_);
  return 0;
}

namespace {

// ---- The runner ----

struct Options {
  // In the runner a full path, once RunConform has resolved it; in a child the bare file name,
  // which the search finds in the child's own folder.
  std::string dll;
  uint32_t seed = 0;
  // Tells --seed 0 from no seed at all.
  bool seedGiven = false;
  std::vector<std::string> only;
  std::vector<std::string> skip;
  DWORD timeoutMs = kDefaultTimeoutMs;
  std::string format = "text";
  std::string output;
  // Not empty in a child: it names the single check to run. This and the three fields after it are
  // filled from arguments that RunChildProcess writes.
  std::string child;
  std::string result;
  std::string progress;   // the name of the shared progress count
  std::string dllFolder;  // where the DLL under test came from
};

struct Outcome {
  const CheckInfo* check = nullptr;
  // Empty until a verdict line is read; RunChildProcess then settles an empty one from the crash
  // line or the exit code.
  std::string status;  // pass, fail, skip
  std::string reason;
  std::vector<std::string> notes;
  double seconds = 0;
  bool timedOut = false;
};

// Keeps the trailing separator, so a name can be appended directly: "C:\hooks\a.dll" gives
// "C:\hooks\". A bare name gives an empty folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// GetModuleFileNameA returns the buffer's size when the path does not fit, so that case gives an
// empty string, not a cut path.
std::string SelfPath() {
  char self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  return std::string(self, n < MAX_PATH ? n : 0);
}

bool Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string StandInFolder() { return FolderOf(SelfPath()) + "conform\\"; }

const char* const kStandIns[] = {"notepad.exe", "ParameterManager.dll"};

// A private folder for one child: this program, the DLL's copy, the stand-ins. `folderName` is the
// folder's name, unique to this child.
std::string PrepareFolder(const Options& options, std::string& folderName) {
  char temp[MAX_PATH];
  const DWORD n = ::GetTempPathA(MAX_PATH, temp);
  if (n == 0 || n >= MAX_PATH) throw Error("no temporary folder");
  static unsigned counter = 0;
  std::string folder;
  for (;;) {
    folderName = "plchook-conform-" + std::to_string(::GetCurrentProcessId()) + "-" +
                 std::to_string(++counter);
    folder = std::string(temp) + folderName;
    if (::CreateDirectoryA(folder.c_str(), nullptr)) break;
    // A folder left by an earlier process with the same id can hold the name already; the next
    // count is tried. Any other error would come back for each name, so it ends the loop.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) throw Error("cannot create " + folder);
  }
  // Removes the half-filled folder before throwing, because the caller never receives a path it
  // could clean up.
  const auto copy = [&](const std::string& from, const std::string& name) {
    if (!::CopyFileA(from.c_str(), (folder + "\\" + name).c_str(), FALSE)) {
      RemoveTree(folder);
      throw Error("cannot copy " + from + " to " + folder + " (error " +
                  std::to_string(::GetLastError()) + ")");
    }
  };
  // Copied under a fixed name, whatever this program is called now, because RunChildProcess starts
  // it by that name.
  copy(SelfPath(), "plchook-host.exe");
  copy(options.dll, NameOf(options.dll));
  // In every child's folder, so that no hook of any check finds another editor or dialog.
  for (const char* name : kStandIns) {
    if (Exists(StandInFolder() + name)) copy(StandInFolder() + name, name);
  }
  return folder;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  const std::string content = plchook::ReadWholeFile(path);
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t end = content.find('\n', start);
    // When no LF is left, end is npos and the length reaches past the text, which substr cuts to
    // what remains. So a last line without its LF, as a killed child may leave, is still read.
    lines.push_back(content.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string ExceptionName(unsigned long code) {
  switch (code) {
    case 0xC0000005:
      return "access violation";
    case 0xC00000FD:
      return "stack overflow";
    case 0xC000001D:
      return "illegal instruction";
    case 0xC0000094:
      return "integer division by zero";
    case 0xC0000409:
      return "stack buffer overrun";
    case 0x80000003:
      return "breakpoint";
    default:
      return "exception";
  }
}

// Takes one check from folder to verdict. The child answers through its result file, the shared
// count and its exit code, and whatever it does becomes an Outcome. Trouble in setting it up
// (folder, shared memory, process start) throws instead and ends the whole run, since RunConform
// does not catch it.
Outcome RunChildProcess(const CheckInfo& check, const Options& options) {
  Outcome outcome;
  outcome.check = &check;
  // Tested before the folder exists, so returning here leaves nothing to remove.
  if (check.needsStandIns) {
    for (const char* name : kStandIns) {
      if (!Exists(StandInFolder() + name)) {
        outcome.status = "skip";
        outcome.reason = "stand-in " + StandInFolder() + name + " not found";
        return outcome;
      }
    }
  }
  std::string name;
  const std::string folder = PrepareFolder(options, name);
  const std::string result = folder + "\\conform-result.txt";
  const std::string progressName = name + "-progress";
  // Backed by the paging file and zero at first. It must exist before the child starts, because
  // the child opens it by name, and it takes its name from the folder, so two children never share
  // a count.
  const plchook::KernelHandle mapping(::CreateFileMappingA(
      INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG), progressName.c_str()));
  const plchook::MappedView view(
      mapping ? ::MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(LONG)) : nullptr);
  if (!view) {
    // Read before RemoveTree, whose own calls can change the last error.
    const DWORD error = ::GetLastError();
    RemoveTree(folder);
    throw Error("cannot share memory with a check (error " + std::to_string(error) + ")");
  }
  const volatile LONG* progress = static_cast<const volatile LONG*>(view.get());
  // Without its trailing backslash, which would escape the closing quote.
  std::string dllFolder = FolderOf(options.dll);
  if (dllFolder.size() > 1) dllFolder.pop_back();
  // A DLL in a drive's root leaves "C:", which would mean the current folder of that drive. "C:\."
  // names the root and still does not end in a backslash.
  if (!dllFolder.empty() && dllFolder.back() == ':') dllFolder += "\\.";
  // The DLL goes by name alone, so that the child loads the copy in its folder; the original's
  // folder is passed apart, for the libraries beside it. The time limit is not passed: only the
  // runner keeps it.
  std::string commandLine = "\"" + folder + "\\plchook-host.exe\" conform --child " + check.name +
                            " --dll \"" + NameOf(options.dll) + "\" --dll-folder \"" + dllFolder +
                            "\" --seed " + std::to_string(options.seed) + " --result \"" + result +
                            "\" --progress " + progressName;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  const std::string program = folder + "\\plchook-host.exe";
  const DWORD begin = ::GetTickCount();
  // The program is given by full path, so nothing is searched for, and the child starts in its
  // private folder. It inherits no handles, which is why the shared count has a name. The command
  // line must be a writable buffer.
  if (!::CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &started)) {
    const DWORD error = ::GetLastError();
    RemoveTree(folder);
    throw Error("cannot start " + program + " (error " + std::to_string(error) + ")");
  }
  const plchook::Process child(started);
  // The limit runs from the last change of the count seen, so a runner that was itself kept
  // from running sees the progress made meanwhile before it judges.
  LONG seen = *progress;
  // Starting at the launch, so loading the program and the time before the first step count
  // towards the limit too.
  DWORD lastProgress = begin;
  // The wait is also the pause between two looks, and it returns at once when the child ends.
  while (::WaitForSingleObject(child.process(), kProgressPollMs) == WAIT_TIMEOUT) {
    const LONG now = *progress;
    const DWORD tick = ::GetTickCount();
    if (now != seen) {
      seen = now;
      lastProgress = tick;
    } else if (tick - lastProgress >= options.timeoutMs) {
      // TerminateProcess can return before the process is gone; the wait without limit after it
      // keeps the result file from being read while the child still runs.
      outcome.timedOut = true;
      ::TerminateProcess(child.process(), kTimedOutExitCode);
      ::WaitForSingleObject(child.process(), INFINITE);
      break;
    }
  }
  outcome.seconds = (::GetTickCount() - begin) / 1000.0;
  DWORD exitCode = 0;
  ::GetExitCodeProcess(child.process(), &exitCode);

  // The last step line wins, so it names what was under way when the child ended; notes are
  // gathered in order.
  std::string step, verdict, crash;
  for (const std::string& line : ReadLines(result)) {
    // A line without a space is all key: npos as the length takes the whole of "pass", and rest
    // stays empty.
    const std::size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "step") step = rest;
    if (key == "note") outcome.notes.push_back(rest);
    if (key == "crash") crash = rest;
    if (key == "pass" || key == "fail" || key == "skip") {
      outcome.status = key;
      verdict = rest;
    }
  }
  const std::string during = step.empty() ? "" : " during: " + step;
  // The order decides. A timeout comes first, whatever the file says; a crash line beats a
  // verdict, so a crash after "pass" still fails the check; the exit code counts only when the
  // file holds neither.
  if (outcome.timedOut) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", outcome.seconds);
    outcome.status = "fail";
    outcome.reason = "no progress for " + std::to_string(options.timeoutMs) + " ms (hang?)" +
                     during + "; ended after " + seconds + " s";
  } else if (!crash.empty()) {
    // strtoul stops at the space, so "C0000005 00401234" gives the code; the same eight digits and
    // the address after the space are shown as written.
    const unsigned long code = std::strtoul(crash.c_str(), nullptr, 16);
    outcome.status = "fail";
    outcome.reason = "crashed: " + ExceptionName(code) + " (" + crash.substr(0, 8) + " at " +
                     crash.substr(crash.find(' ') + 1) + ")" + during;
  } else if (outcome.status.empty() && exitCode >= 0xC0000000u) {
    // Ended by an exception the filter could not report, such as a stack overflow.
    char code[16];
    std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(exitCode));
    outcome.status = "fail";
    outcome.reason = "crashed: " + ExceptionName(exitCode) + " (" + code + ")" + during;
  } else if (outcome.status.empty()) {
    outcome.status = "fail";
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(exitCode));
    // Reached when the process ended without Finish, for instance because a hook called
    // ExitProcess. Even exit code 0 fails here: a check passes by its verdict line alone.
    outcome.reason = std::string("ended with exit code ") + code + " and no verdict" + during;
  } else {
    outcome.reason = verdict;
  }
  RemoveTree(folder);
  if (Exists(folder)) {
    // A terminated child may keep its files open a moment longer.
    ::Sleep(200);
    RemoveTree(folder);
  }
  return outcome;
}

// Empty items are dropped: "load,,junk," gives load and junk. An empty list gives no items, so
// --only with one selects nothing in particular and every check runs.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find(',', start);
    const std::string item = text.substr(start, end - start);
    if (!item.empty()) items.push_back(item);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return items;
}

// Starts from the DLL of the invocation, which --dll replaces. A repeated option overwrites the
// earlier value, but --only and --skip add to their lists.
Options ParseOptions(Invocation& call) {
  Options options;
  options.dll = call.dll.path();
  const std::vector<std::string>& args = call.args;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument and moves i past it, whatever it looks like: in "--output --seed"
    // the file is named "--seed".
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw Error(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--dll") {
      options.dll = value();
    } else if (arg == "--seed") {
      options.seed = static_cast<uint32_t>(ParseInteger(value(), "--seed", 0, 0xFFFFFFFFLL));
      options.seedGiven = true;
    } else if (arg == "--only" || arg == "--skip") {
      for (const std::string& name : SplitList(value())) {
        bool known = false;
        // A misspelt name must end the run here: with --only it would match no check, and
        // RunConform would return success with nothing run.
        for (std::size_t c = 0; c < kCheckCount; ++c) known = known || name == kChecks[c].name;
        if (!known) throw Error("no check named '" + name + "'; try conform --list");
        (arg == "--only" ? options.only : options.skip).push_back(name);
      }
    } else if (arg == "--timeout-ms") {
      options.timeoutMs = static_cast<DWORD>(ParseInteger(value(), "--timeout-ms", 1, 3600000));
    } else if (arg == "--format") {
      options.format = value();
      if (options.format != "text" && options.format != "json" && options.format != "junit") {
        throw Error("--format must be text, json or junit, not '" + options.format + "'");
      }
    } else if (arg == "--output") {
      options.output = value();
    } else if (arg == "--child") {
      options.child = value();
    } else if (arg == "--result") {
      options.result = value();
    } else if (arg == "--progress") {
      options.progress = value();
    } else if (arg == "--dll-folder") {
      options.dllFolder = value();
    } else {
      throw Error("conform: unknown argument '" + arg + "'; try conform --help");
    }
  }
  return options;
}

// Prepares the process before anything loads the DLL: without the error mode a system dialog could
// hold the child until the time limit, and the result path is set before the filter that writes to
// it.
int RunAsChild(const Options& options) {
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  gResultPath = options.result;
  ::SetUnhandledExceptionFilter(OnCrash);
  if (!options.progress.empty()) {
    gProgressMapping.reset(::OpenFileMappingA(FILE_MAP_WRITE, FALSE, options.progress.c_str()));
    if (gProgressMapping) {
      gProgressView.reset(
          ::MapViewOfFile(gProgressMapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(LONG)));
    }
    gProgress = static_cast<volatile LONG*>(gProgressView.get());
    // The stand-in editor, started by a hook, counts as progress too.
    ::SetEnvironmentVariableA("PLCHOOK_CONFORM_PROGRESS", options.progress.c_str());
  }
  // Installed for the host, a hook DLL finds the libraries beside it; the copy here finds them in
  // the DLL's own folder, searched after this one, so the stand-ins here still come first.
  if (!options.dllFolder.empty()) ::SetDllDirectoryA(options.dllFolder.c_str());
  Report report(options.result);
  ChildContext context;
  context.dll = options.dll;
  context.seed = options.seed;
  try {
    // The probe is no entry of kChecks, so it is picked by name before the table is searched.
    if (options.child == "probe") {
      CheckProbe(context, report);
    } else {
      bool found = false;
      for (std::size_t c = 0; c < kCheckCount; ++c) {
        if (options.child != kChecks[c].name) continue;
        found = true;
        kChecks[c].run(context, report);
      }
      if (!found) report.Fail("no check named " + options.child);
    }
  } catch (const std::exception& e) {
    // An exception becomes a failure with its text, so the runner gets a verdict, not just an exit
    // code.
    report.Fail(std::string("conform could not run the check: ") + e.what());
  }
  return report.Finish();
}

// Holds the resolved path and the seed in use, even one RunConform chose itself, so the command
// repeats the run from another folder too.
std::string Replay(const Options& options, const char* check) {
  return "plchook-host conform --dll \"" + options.dll + "\" --seed " +
         std::to_string(options.seed) + " --only " + check;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Escapes quotes as well, since the text also goes into attributes. Bytes from 0x7F up become
// decimal references, 0xE9 giving &#233;, and a line feed becomes &#10;, which a parser would
// otherwise turn into a space in an attribute.
std::string XmlText(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          out += "&#" + std::to_string(c) + ";";
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string Format(const Options& options, const std::vector<Outcome>& outcomes, int passed,
                   int failed, int skipped) {
  std::string out;
  char number[32];
  if (options.format == "text") {
    out += "conform " + options.dll + " (seed " + std::to_string(options.seed) + ")\n";
    for (const Outcome& o : outcomes) {
      char head[64];
      // Pads status and name into columns. A pass with no notes would end in blanks, which are
      // stripped before the line is added.
      std::snprintf(head, sizeof head, "%-5s %-13s", o.status.c_str(), o.check->name);
      std::string line = head;
      if (o.status != "pass") line += o.reason;
      // Slow but never stalled: what took so long is worth a look, yet it is no hang.
      if (!o.timedOut && o.seconds * 1000 > options.timeoutMs) {
        std::snprintf(number, sizeof number, "%.1f", o.seconds);
        line += " [" + std::string(number) + " s in all, progressing within every " +
                std::to_string(options.timeoutMs) + " ms]";
      }
      if (o.status == "fail") line += "; replay: " + Replay(options, o.check->name);
      for (const std::string& note : o.notes) line += " [" + note + "]";
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
    }
    out += std::to_string(passed) + " passed, " + std::to_string(failed) + " failed, " +
           std::to_string(skipped) + " skipped\n";
  } else if (options.format == "json") {
    out += "{\"dll\": " + JsonString(options.dll) + ", \"seed\": " + std::to_string(options.seed) +
           ", \"checks\": [";
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      const Outcome& o = outcomes[i];
      std::snprintf(number, sizeof number, "%.3f", o.seconds);
      // The separator goes before each entry but the first, so no comma is left at the end.
      out += std::string(i ? ",\n  " : "\n  ") + "{\"name\": " + JsonString(o.check->name) +
             ", \"status\": " + JsonString(o.status) + ", \"reason\": " + JsonString(o.reason) +
             ", \"notes\": [";
      for (std::size_t n = 0; n < o.notes.size(); ++n) {
        out += (n ? ", " : "") + JsonString(o.notes[n]);
      }
      out += "], \"seconds\": " + std::string(number);
      if (o.status == "fail") out += ", \"replay\": " + JsonString(Replay(options, o.check->name));
      out += "}";
    }
    out += "\n], \"passed\": " + std::to_string(passed) +
           ", \"failed\": " + std::to_string(failed) + ", \"skipped\": " + std::to_string(skipped) +
           "}\n";
  } else {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<testsuites><testsuite name=\"conform\" tests=\"" + std::to_string(outcomes.size()) +
           "\" failures=\"" + std::to_string(failed) + "\" skipped=\"" + std::to_string(skipped) +
           "\">\n";
    out += "  <properties><property name=\"dll\" value=\"" + XmlText(options.dll) +
           "\"/><property name=\"seed\" value=\"" + std::to_string(options.seed) +
           "\"/></properties>\n";
    for (const Outcome& o : outcomes) {
      std::snprintf(number, sizeof number, "%.3f", o.seconds);
      // The name goes in unescaped, which holds as long as the names in kChecks have no markup
      // characters.
      out += "  <testcase classname=\"conform\" name=\"" + std::string(o.check->name) +
             "\" time=\"" + number + "\">";
      if (o.status == "fail") {
        out += "<failure message=\"" + XmlText(o.reason) +
               "\">replay: " + XmlText(Replay(options, o.check->name)) + "</failure>";
      } else if (o.status == "skip") {
        out += "<skipped message=\"" + XmlText(o.reason) + "\"/>";
      }
      if (!o.notes.empty()) {
        out += "<system-out>";
        for (const std::string& note : o.notes) out += XmlText(note) + "\n";
        out += "</system-out>";
      }
      out += "</testcase>\n";
    }
    out += "</testsuite></testsuites>\n";
  }
  return out;
}

// Loading in a child means that a DLL that crashes or hangs as it loads gives a reason and does
// not take the runner with it. With no failure recorded, Finish writes "pass".
void CheckProbe(const ChildContext& context, Report& report) {
  const plchook::Module module(::LoadLibraryA(context.dll.c_str()));
  if (!module) {
    report.Fail("cannot load " + context.dll + " (error " + std::to_string(::GetLastError()) + ")");
  }
}

}  // namespace
}  // namespace conform

// Runs in both roles: as a child it performs one check and returns; as the runner it resolves the
// DLL, probes it, runs the chosen checks one after another and reports. Errors in usage or setup
// leave as exceptions, findings as the return value.
int RunConform(Invocation& call) {
  using namespace conform;
  // Looked for before the options are parsed, so --list works even beside arguments ParseOptions
  // would refuse.
  for (const std::string& arg : call.args) {
    if (arg == "--list") {
      std::printf(
          "usage: plchook-host conform [--dll PATH] [--seed N] [--only CHECK,...] "
          "[--skip CHECK,...]\n"
          "                            [--timeout-ms N] [--format text|json|junit] "
          "[--output FILE] | --list\n"
          "Runs each check against the hook DLL in a child process of its own, which fails when\n"
          "it makes no progress for the time limit (default %lu ms), from a private temporary\n"
          "folder holding copies of the DLL and of the stand-ins. A failure tells how to replay\n"
          "it: the same --seed, --only CHECK.\n\n"
          "checks:\n",
          static_cast<unsigned long>(kDefaultTimeoutMs));
      for (std::size_t c = 0; c < kCheckCount; ++c) {
        std::printf("  %-13s %s\n", kChecks[c].name, kChecks[c].proves);
      }
      std::printf(
          "\nexit status: 0 every check run passed, 1 a check failed or could not run, "
          "2 usage or load error\n");
      return kExitOk;
    }
  }
  Options options = ParseOptions(call);
  // Branches off before the path is made absolute: a child has to load by the bare name it was
  // given.
  if (!options.child.empty()) return RunAsChild(options);

  char full[MAX_PATH];
  const DWORD n = ::GetFullPathNameA(options.dll.c_str(), MAX_PATH, full, nullptr);
  // A result of MAX_PATH or more is the size needed, not a path written. The path must be absolute
  // because the child starts in another folder, where a relative DLL folder would point elsewhere.
  if (n == 0 || n >= MAX_PATH) throw Error("cannot resolve " + options.dll);
  const DWORD attributes = ::GetFileAttributesA(full);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw Error("cannot load " + options.dll + ": no such file");
  }
  options.dll = full;
  // The process id goes into the upper half, so two runs begun in the same tick still get
  // different seeds.
  if (!options.seedGiven) options.seed = ::GetTickCount() ^ (::GetCurrentProcessId() << 16);

  static const CheckInfo kProbe = {"probe", "", nullptr, false};
  const Outcome probe = RunChildProcess(kProbe, options);
  // A DLL that cannot be loaded ends the run with one error, where otherwise each check would fail
  // for the same cause.
  if (probe.status != "pass") throw Error(probe.reason);

  std::vector<Outcome> outcomes;
  int passed = 0, failed = 0, skipped = 0;
  std::string notRun;
  const auto named = [](const std::vector<std::string>& names, const char* check) {
    for (const std::string& name : names) {
      if (name == check) return true;
    }
    return false;
  };
  for (std::size_t c = 0; c < kCheckCount; ++c) {
    const CheckInfo& check = kChecks[c];
    if (!options.only.empty() && !named(options.only, check.name)) continue;
    // Comes after --only, so a check named in both lists is left out.
    if (named(options.skip, check.name)) continue;
    outcomes.push_back(RunChildProcess(check, options));
    const std::string& status = outcomes.back().status;
    (status == "pass" ? passed : status == "skip" ? skipped : failed)++;
    if (status == "skip") notRun += (notRun.empty() ? "" : ",") + std::string(check.name);
  }

  const std::string report = Format(options, outcomes, passed, failed, skipped);
  if (options.output.empty()) {
    std::fwrite(report.data(), 1, report.size(), stdout);
  } else {
    // Binary mode keeps each LF as it is; text mode would write CR LF.
    FILE* file = std::fopen(options.output.c_str(), "wb");
    if (file == nullptr) throw Error("cannot write " + options.output);
    std::fwrite(report.data(), 1, report.size(), file);
    std::fclose(file);
  }
  // A check that could not run has not passed: only leaving it out makes the run succeed.
  if (!notRun.empty()) {
    // Puts the report out before the message that follows it.
    std::fflush(stdout);
    PrintError("plchook-host: conform: not checked: %s (leave out with --skip %s)\n",
               notRun.c_str(), notRun.c_str());
  }
  return failed > 0 || skipped > 0 ? kExitFindings : kExitOk;
}

}  // namespace plchook_host
