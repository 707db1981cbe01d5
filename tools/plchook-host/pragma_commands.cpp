// Commands for the pragma check: one pragma, or every pragma of IEC source files.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "lint.h"
#include "plchook.h"
#include "report_writers.h"
#include "text.h"

namespace plchook_host {
namespace {

namespace lint = plchook::lint;

// The text languages' files, as projects export them.
constexpr const char* kDefaultExtensions = "st,il,exp,iec";

lint::PragmaCheck HookCheck(HookDll& dll) {
  auto* hook = dll.Require<plchook::hooks::HDllCheckPragma>();
  return [hook](const char* text, int32_t* count, PragmaMessage* records) {
    return hook(0, 0, 0, text, count, records);
  };
}

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    std::string item = list.substr(start, comma - start);
    if (!item.empty() && item[0] == '.') item.erase(0, 1);
    if (!item.empty()) items.push_back(item);
    start = comma + 1;
  }
  return items;
}

bool HasExtension(const std::wstring& name, const std::vector<std::wstring>& extensions) {
  const std::size_t dot = name.find_last_of(L'.');
  if (dot == std::wstring::npos) return false;
  const std::wstring ext = name.substr(dot + 1);
  for (const std::wstring& wanted : extensions) {
    if (::CompareStringOrdinal(ext.c_str(), static_cast<int>(ext.size()), wanted.c_str(),
                               static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL) {
      return true;
    }
  }
  return false;
}

// The source files under `folder`, in name order, folders after the files beside them.
void CollectSources(const std::string& folder, const std::vector<std::wstring>& extensions,
                    std::vector<std::string>& files, lint::LintResult& result) {
  const std::string prefix =
      folder.empty() || folder.back() == '/' || folder.back() == '\\' ? folder : folder + "/";
  WIN32_FIND_DATAW found;
  const plchook::FindHandle search(::FindFirstFileW(Utf8ToWide(prefix + "*").c_str(), &found));
  if (!search) {
    const std::string reason = "cannot list " + folder + ": " + ErrorText(::GetLastError());
    PrintError("plchook-host: %s\n", reason.c_str());
    result.errors.push_back({folder, reason});
    return;
  }
  std::vector<std::wstring> names, folders;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // A linked folder could lead back into its own tree.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) folders.push_back(name);
    } else if (HasExtension(name, extensions)) {
      names.push_back(name);
    }
  } while (::FindNextFileW(search.get(), &found));
  std::sort(names.begin(), names.end());
  std::sort(folders.begin(), folders.end());
  for (const std::wstring& name : names) files.push_back(prefix + WideToUtf8(name));
  for (const std::wstring& name : folders) {
    CollectSources(prefix + WideToUtf8(name), extensions, files, result);
  }
}

void WriteOutput(const std::string& report, const std::string& output) {
  if (output.empty()) {
    Write(stdout, report);
    return;
  }
  const plchook::FileHandle file(::CreateFileW(Utf8ToWide(output).c_str(), GENERIC_WRITE, 0,
                                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                               nullptr));
  DWORD written = 0;
  if (!file ||
      !::WriteFile(file.get(), report.data(), static_cast<DWORD>(report.size()), &written,
                   nullptr) ||
      written != report.size()) {
    throw Error("cannot write " + output + ": " + ErrorText(::GetLastError()));
  }
}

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
          lint::Printable(AnsiToUtf8(records[i].text)).c_str());
  }
  Print("result %d (%d message(s))\n", result, count);
  return result == 1 ? kExitOk : kExitFindings;
}

int RunLint(Invocation& call) {
  const Arguments args =
      ParseArguments(call, {"--format", "--output", "--extensions"}, {"--nested-comments"});
  lint::Format format = lint::Format::Text;
  if (args.values.count("--format") != 0 &&
      !lint::ParseFormat(args.values.at("--format"), format)) {
    Usage(call,
          "--format is text, json, sarif or github, not '" + args.values.at("--format") + "'");
  }
  if (args.positional.empty()) Usage(call, "no file, folder or - given");
  const std::string extensionList = args.values.count("--extensions") != 0
                                        ? args.values.at("--extensions")
                                        : std::string(kDefaultExtensions);
  std::vector<std::wstring> extensions;
  for (const std::string& ext : SplitList(extensionList)) extensions.push_back(Utf8ToWide(ext));
  if (extensions.empty()) Usage(call, "--extensions names no extension");
  const std::string output = args.values.count("--output") != 0 ? args.values.at("--output") : "";

  lint::LintContext context{HookCheck(call.dll), AnsiToUtf8, AnsiScanOptions()};
  context.scan.nestedComments = args.Has("--nested-comments");
  lint::LintResult result;
  const auto lintOne = [&](const std::string& file) {
    try {
      const std::string source = file == "-" ? ReadStandardInput() : ReadWholeFile(file);
      const std::size_t errors = result.errors.size();
      lint::LintSource(file == "-" ? "<stdin>" : file, source, context, result);
      for (std::size_t i = errors; i < result.errors.size(); ++i) {
        PrintError("plchook-host: %s\n", result.errors[i].reason.c_str());
      }
    } catch (const Error& e) {
      PrintError("plchook-host: %s\n", e.what());
      result.errors.push_back({file, e.what()});
    }
  };
  for (const std::string& path : args.positional) {
    if (path != "-" && IsDirectory(path)) {
      std::vector<std::string> files;
      CollectSources(path, extensions, files, result);
      if (files.empty()) {
        const std::string reason = "no IEC source files (" + extensionList + ") in " + path;
        PrintError("plchook-host: %s\n", reason.c_str());
        result.errors.push_back({path, reason});
      }
      for (const std::string& file : files) lintOne(file);
    } else {
      lintOne(path);
    }
  }
  const std::string dll = call.dll.LoadedPath();
  const lint::ToolInfo tool{"plchook-host", ToolVersion(), dll.substr(dll.find_last_of("\\/") + 1),
                            call.dll.Version()};
  WriteOutput(lint::WriteReport(format, result, AnsiToUtf8, tool), output);
  return lint::ExitStatus(result);
}

}  // namespace plchook_host
