// The runner. Each check runs in a child process (this program again, with the hidden --child
// option) started in a private temporary folder that holds a copy of this program, of the DLL
// under test and of the stand-ins, so that the platform's searches for the DLL, the editor and the
// dialog library find those copies first. The child counts its progress in memory it shares with
// the runner, whose time limit bounds the time between two steps.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check.h"
#include "conform.h"
#include "report.h"
#include "shared/shown_text.h"
#include "support/progress_count.h"
#include "support/win32_files.h"
#include "text.h"
#include "win32_handles.h"

namespace plchook::conform {
namespace {

using plchook_host::Utf8ToWide;
using plchook_host::WideToUtf8;

constexpr UINT kTimedOutExitCode = 0xC0DE0001;
// How often the runner looks at a child's progress; a limit is kept to within this.
constexpr DWORD kProgressPollMs = 50;

const wchar_t* const kStandIns[] = {L"notepad.exe", L"ParameterManager.dll"};

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring NameOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring StandInFolder() { return FolderOf(plchook::ModulePath()) + L"conform\\"; }

// Why a check cannot run here, empty when it can.
std::string MissingStandIn(const CheckInfo& check) {
  if (!check.needsStandIns) return "";
  for (const wchar_t* name : kStandIns) {
    if (!Exists(StandInFolder() + name)) {
      return "stand-in " + WideToUtf8(StandInFolder() + name) + " not found";
    }
  }
  return "";
}

// A private folder for one child, removed with everything in it when it goes: this program, the
// DLL's copy, the stand-ins.
class ChildFolder {
 public:
  explicit ChildFolder(const std::wstring& dll) {
    const std::wstring temp = plchook::TemporaryFolder();
    if (temp.empty()) throw Error("no temporary folder");
    const std::wstring prefix =
        L"plchook-conform-" + std::to_wstring(::GetCurrentProcessId()) + L"-";
    path_ = plchook::CreateFreshFolder(temp, prefix);
    if (path_.empty()) throw Error("cannot create a folder in " + WideToUtf8(temp));
    name_ = path_.substr(temp.size());
    Copy(plchook::ModulePath(), L"plchook-host.exe");
    Copy(dll, NameOf(dll));
    // In every child's folder, so that no hook of any check finds another editor or dialog.
    for (const wchar_t* name : kStandIns) {
      if (Exists(StandInFolder() + name)) Copy(StandInFolder() + name, name);
    }
  }
  ChildFolder(const ChildFolder&) = delete;
  ChildFolder& operator=(const ChildFolder&) = delete;
  ~ChildFolder() {
    plchook::RemoveTree(path_);
    if (Exists(path_)) {
      // A terminated child may keep its files open a moment longer.
      ::Sleep(200);
      plchook::RemoveTree(path_);
    }
  }
  const std::wstring& path() const { return path_; }
  // Unique to this child, for the objects it shares with the runner.
  const std::wstring& name() const { return name_; }

 private:
  void Copy(const std::wstring& from, const std::wstring& name) {
    if (!::CopyFileW(from.c_str(), (path_ + L"\\" + name).c_str(), FALSE)) {
      const DWORD error = ::GetLastError();
      plchook::RemoveTree(path_);
      throw Error("cannot copy " + WideToUtf8(from) + " to " + WideToUtf8(path_) + " (error " +
                  std::to_string(error) + ")");
    }
  }
  std::wstring path_;
  std::wstring name_;
};

// The files below `dir`, relative to it, folders' names before theirs.
void ListFiles(const std::wstring& dir, const std::wstring& prefix,
               std::vector<std::string>& files) {
  WIN32_FIND_DATAW found;
  const plchook::FindHandle search(::FindFirstFileW((dir + L"\\*").c_str(), &found));
  if (!search) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ListFiles(dir + L"\\" + name, prefix + name + L"\\", files);
    } else {
      files.push_back(WideToUtf8(prefix + name));
    }
  } while (::FindNextFileW(search.get(), &found));
}

// The child's %TEMP% and %TMP%: a folder of its own in the child's, so that what the DLL leaves
// there is seen apart from every other program's. Set for the child to inherit, then put back.
class ChildTemp {
 public:
  explicit ChildTemp(const std::wstring& folder) : path_(folder + L"\\temp") {
    ::CreateDirectoryW(path_.c_str(), nullptr);
    for (const wchar_t* name : {L"TEMP", L"TMP"}) {
      saved_.push_back(Variable(name));
      ::SetEnvironmentVariableW(name, path_.c_str());
    }
  }
  ChildTemp(const ChildTemp&) = delete;
  ChildTemp& operator=(const ChildTemp&) = delete;
  ~ChildTemp() { PutBack(); }
  void PutBack() {
    const wchar_t* const names[] = {L"TEMP", L"TMP"};
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      ::SetEnvironmentVariableW(names[i], saved_[i].empty() ? nullptr : saved_[i].c_str());
    }
    saved_.clear();
  }
  // A note naming what is left there, empty when nothing is.
  std::string LeftBehind() const {
    std::vector<std::string> files;
    ListFiles(path_, L"", files);
    std::string names;
    for (const std::string& file : files) names += (names.empty() ? "" : ", ") + file;
    return names.empty() ? "" : "left in %TEMP%: " + names;
  }

 private:
  static std::wstring Variable(const wchar_t* name) {
    return plchook::SizedText(
        [&](wchar_t* buffer, DWORD size) { return ::GetEnvironmentVariableW(name, buffer, size); });
  }
  std::wstring path_;
  std::vector<std::wstring> saved_;
};

// The child's standard output and error, and its input: a file of its own in the child's folder,
// and the null device, inherited by the child alone. What the DLL prints then never mixes into
// conform's report, and a DLL that reads its input does not wait for conform's.
class ChildStreams {
 public:
  explicit ChildStreams(const std::wstring& folder) : path_(folder + L"\\conform-output.txt") {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    output_.reset(::CreateFileW(path_.c_str(), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    input_.reset(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               OPEN_EXISTING, 0, nullptr));
    if (!output_ || !input_) {
      throw Error("cannot make the streams of a check (error " + std::to_string(::GetLastError()) +
                  ")");
    }
  }
  // The child's STARTUPINFO takes them.
  void Give(STARTUPINFOW& startup) const {
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdInput = input_.get();
    startup.hStdOutput = output_.get();
    startup.hStdError = output_.get();
  }
  // Once the child holds its own.
  void Close() {
    output_.reset();
    input_.reset();
  }
  // A note of what the child printed, shortened; empty when it printed nothing.
  std::string PrintedNote() const {
    constexpr std::size_t kShown = 100;
    const std::string printed = plchook::ReadWholeFile(path_);
    if (printed.empty()) return "";
    return "printed " + std::to_string(printed.size()) +
           " byte(s) on its standard output or error: " + Printable(printed, kShown);
  }

 private:
  std::wstring path_;
  plchook::FileHandle output_, input_;
};

std::vector<std::string> ReadLines(const std::wstring& path) {
  std::vector<std::string> lines;
  const std::string content = plchook::ReadWholeFile(path);
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t end = content.find('\n', start);
    lines.push_back(content.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The child's command line: the check, the DLL's copy and where it came from, the seed, the result
// file and the progress count.
std::wstring ChildCommandLine(const CheckInfo& check, const RunOptions& options,
                              const ChildFolder& folder, const std::wstring& result,
                              const std::wstring& progress) {
  const std::wstring dll = Utf8ToWide(options.dll);
  // Without its trailing backslash, which would escape the closing quote.
  std::wstring dllFolder = FolderOf(dll);
  if (dllFolder.size() > 1) dllFolder.pop_back();
  if (!dllFolder.empty() && dllFolder.back() == L':') dllFolder += L"\\.";
  return L"\"" + folder.path() + L"\\plchook-host.exe\" conform --child " + Utf8ToWide(check.name) +
         L" --dll \"" + NameOf(dll) + L"\" --dll-folder \"" + dllFolder + L"\" --seed " +
         std::to_wstring(options.seed) + L" --timeout-ms " + std::to_wstring(options.timeoutMs) +
         L" --result \"" + result + L"\" --progress " + progress;
}

// What the child wrote: its last step, its notes, a crash, its verdict.
struct ChildLines {
  std::string step, verdict, crash, cause;
  std::string calling;  // the hook whose call had stopped making progress
};

ChildLines ReadChildLines(const std::wstring& result, Outcome& outcome) {
  ChildLines read;
  for (const std::string& line : ReadLines(result)) {
    const std::size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "step") read.step = rest;
    if (key == "note") outcome.notes.push_back(rest);
    if (key == "crash") read.crash = rest;
    if (key == "cause") read.cause = rest;
    if (key == "calling") read.calling = rest;
    if (key == "pass" || key == "fail" || key == "skip") {
      outcome.status = key;
      outcome.verdict = true;
      read.verdict = rest;
    }
  }
  return read;
}

std::string Code(const char* format, DWORD code) {
  char text[16];
  std::snprintf(text, sizeof text, format, static_cast<unsigned long>(code));
  return text;
}

// The verdict from how the child ended and what it wrote.
void Judge(const RunOptions& options, const ChildLines& lines, DWORD exitCode, Outcome& outcome) {
  const std::string during = lines.step.empty() ? "" : " during: " + lines.step;
  outcome.exitCode = exitCode;
  if (outcome.timedOut) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", outcome.seconds);
    outcome.status = "fail";
    const std::string in =
        lines.calling.empty() ? "" : ", in a call of " + lines.calling + " that did not return";
    outcome.reason = "no progress for " + std::to_string(options.timeoutMs) + " ms (hang?)" +
                     during + in + "; ended after " + seconds + " s";
  } else if (!lines.crash.empty()) {
    const unsigned long code = std::strtoul(lines.crash.c_str(), nullptr, 16);
    outcome.status = "fail";
    const std::string crash = ExceptionName(code) + " (" + lines.crash.substr(0, 8) + " at " +
                              lines.crash.substr(lines.crash.find(' ') + 1) + ")";
    outcome.crash = crash;
    outcome.reason =
        (lines.cause.empty() ? "crashed: " + crash : lines.cause + "; " + crash) + during;
  } else if (outcome.status.empty() && exitCode >= 0xC0000000u) {
    // Ended by an exception the filter could not report, such as a stack overflow.
    outcome.status = "fail";
    outcome.crash = ExceptionName(exitCode) + " (" + Code("%08lX", exitCode) + ")";
    outcome.reason = "crashed: " + outcome.crash + during;
  } else if (outcome.status.empty()) {
    outcome.status = "fail";
    outcome.reason =
        "ended with exit code " + Code("0x%08lX", exitCode) + " and no verdict" + during;
  } else {
    outcome.reason = lines.verdict;
  }
}

Outcome RunChildProcess(const CheckInfo& check, const RunOptions& options) {
  Outcome outcome;
  outcome.check = &check;
  outcome.reason = MissingStandIn(check);
  if (!outcome.reason.empty()) {
    outcome.status = "skip";
    return outcome;
  }
  const ChildFolder folder(Utf8ToWide(options.dll));
  const std::wstring result = folder.path() + L"\\conform-result.txt";
  const std::wstring progressName = folder.name() + L"-progress";
  const plchook::ProgressCount progress(progressName, true);
  if (!progress.ready()) {
    throw Error("cannot share memory with a check (error " + std::to_string(::GetLastError()) +
                ")");
  }
  std::wstring commandLine = ChildCommandLine(check, options, folder, result, progressName);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  const std::wstring program = folder.path() + L"\\plchook-host.exe";
  ChildTemp temp(folder.path());
  ChildStreams streams(folder.path());
  streams.Give(startup);
  const DWORD begin = ::GetTickCount();
  if (!::CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                        folder.path().c_str(), &startup, &started)) {
    throw Error("cannot start " + WideToUtf8(program) + " (error " +
                std::to_string(::GetLastError()) + ")");
  }
  streams.Close();
  temp.PutBack();
  const plchook::Process child(started);
  outcome.timedOut = plchook::WatchProgress(child.process(), progress, options.timeoutMs,
                                            kProgressPollMs, kTimedOutExitCode);
  outcome.seconds = (::GetTickCount() - begin) / 1000.0;
  DWORD exitCode = 0;
  ::GetExitCodeProcess(child.process(), &exitCode);
  Judge(options, ReadChildLines(result, outcome), exitCode, outcome);
  // Outside what a hook may write, yet no harm to the host: worth telling, not failing.
  const std::string left = temp.LeftBehind();
  if (!left.empty()) outcome.notes.push_back(left);
  const std::string printed = streams.PrintedNote();
  if (!printed.empty()) outcome.notes.push_back(printed);
  return outcome;
}

// Why the probe could not load the DLL, in words, naming the path given; empty when it could, or
// when its DllMain refused, which the load check reports itself. A DllMain that blocks, crashes
// or ends the process fails as the DLL's fault, not conform's.
std::string WhyUnloadable(const Outcome& probe, const RunOptions& options) {
  if (probe.status == "pass") return "";
  const std::string prefix = "cannot load " + options.dll + ": ";
  if (probe.timedOut) {
    return prefix + "DllMain does not return (no progress for " +
           std::to_string(options.timeoutMs) +
           " ms): a message box, a wait or a lock in DllMain blocks the host as it loads the DLL";
  }
  if (probe.verdict) return probe.reason;
  if (!probe.crash.empty()) return prefix + "DllMain crashed the process: " + probe.crash;
  return prefix + "DllMain ended the process (exit code " + std::to_string(probe.exitCode) +
         ") as the DLL loaded: the host would end with it";
}

bool Named(const std::vector<std::string>& names, const char* check) {
  for (const std::string& name : names) {
    if (name == check) return true;
  }
  return false;
}

// The DLL's full path, which must be a file.
std::string Resolve(const std::string& dll) {
  const std::wstring wide = Utf8ToWide(dll);
  const std::wstring full = plchook::SizedText([&](wchar_t* buffer, DWORD size) {
    return ::GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
  });
  if (full.empty()) throw Error("cannot resolve " + dll);
  const DWORD attributes = ::GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw Error("cannot load " + dll + ": no such file");
  }
  return WideToUtf8(full);
}

}  // namespace

std::string CheckNames() {
  std::string names;
  for (std::size_t c = 0; c < kCheckCount; ++c)
    names += (c ? ", " : "") + std::string(kChecks[c].name);
  return names;
}

std::string CheckDescriptions() {
  std::string lines;
  for (std::size_t c = 0; c < kCheckCount; ++c) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-13s %s\n", kChecks[c].name, kChecks[c].proves);
    lines += line;
  }
  return lines;
}

std::vector<std::string> ChecksNamed(const std::string& list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = list.find(',', start);
    const std::string name = list.substr(start, end - start);
    if (!name.empty()) {
      if (FindCheck(name) == nullptr)
        throw Error("no check named '" + name + "'; try conform --list");
      names.push_back(name);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return names;
}

RunResult Run(RunOptions options) {
  RequireFormat(options.format);
  options.dll = Resolve(options.dll);
  if (!options.seedGiven) options.seed = ::GetTickCount() ^ (::GetCurrentProcessId() << 16);

  static const CheckInfo kProbe = {kProbeName, "", nullptr, false};
  const std::string unloadable = WhyUnloadable(RunChildProcess(kProbe, options), options);

  RunResult result;
  std::vector<Outcome> outcomes;
  Tally tally;
  const auto runs = [&](const char* name) {
    return (options.only.empty() || Named(options.only, name)) && !Named(options.skip, name);
  };
  for (std::size_t c = 0; c < kCheckCount; ++c) {
    const CheckInfo& check = kChecks[c];
    if (!runs(check.name)) continue;
    if (!unloadable.empty()) {
      // The load check's failure; the others cannot run, and say why where it is not shown.
      Outcome outcome;
      outcome.check = &check;
      const bool isLoad = std::string(check.name) == "load";
      outcome.status = isLoad ? "fail" : "skip";
      outcome.reason =
          isLoad || !runs("load") ? unloadable : "the DLL cannot be loaded (see the load check)";
      outcomes.push_back(outcome);
    } else {
      outcomes.push_back(RunChildProcess(check, options));
    }
    const std::string& status = outcomes.back().status;
    (status == "pass" ? tally.passed : status == "skip" ? tally.skipped : tally.failed)++;
    if (status == "skip") result.notChecked.push_back(check.name);
  }
  result.report = WriteReport(options, outcomes, tally);
  result.failed = tally.failed;
  return result;
}

}  // namespace plchook::conform
