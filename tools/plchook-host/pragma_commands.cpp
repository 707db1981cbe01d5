// Commands for the pragma check: one pragma, or every pragma of IEC source files.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "commands.h"
#include "lint.h"
#include "plchook.h"

namespace plchook_host {
namespace {

// The file's bytes as they are: line ends belong to the pragma text.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw Error("cannot read " + path);
  return bytes.str();
}

std::string ReadStandardInput() {
  _setmode(_fileno(stdin), _O_BINARY);
  std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  return bytes;
}

PragmaCheck HookCheck(HookDll& dll) {
  auto* hook = dll.Require<plchook::hooks::HDllCheckPragma>();
  return [hook](const char* text, int32_t* count, PragmaMessage* records) {
    return hook(0, 0, 0, text, count, records);
  };
}

}  // namespace

int RunCheckPragma(Invocation& call) {
  const char* usage = "usage: plchook-host check-pragma TEXT | --file F | -";
  std::string text;
  if (call.args.size() == 1 && call.args[0] == "-") {
    text = ReadStandardInput();
  } else if (call.args.size() == 2 && call.args[0] == "--file") {
    text = ReadFile(call.args[1]);
  } else if (call.args.size() == 1 && call.args[0].rfind("--", 0) != 0) {
    text = call.args[0];
  } else {
    throw Error(usage);
  }
  PragmaMessage records[PLCHOOK_PRAGMA_MAX_MESSAGES] = {};
  int32_t count = 0;
  const int32_t result = HookCheck(call.dll)(text.c_str(), &count, records);
  for (int32_t i = 0; i < count && i < PLCHOOK_PRAGMA_MAX_MESSAGES; ++i) {
    records[i].text[sizeof records[i].text - 1] = '\0';
    std::printf("record %d: code %d, flag %u: %s\n", i, records[i].code, records[i].flag,
                Printable(records[i].text).c_str());
  }
  std::printf("result %d (%d message(s))\n", result, count);
  return result == 1 ? kExitOk : kExitFindings;
}

int RunLint(Invocation& call) {
  const char* usage = "usage: plchook-host lint [--format text|json] FILE...";
  bool json = false;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    const std::string& arg = call.args[i];
    if (arg == "--format") {
      if (i + 1 >= call.args.size()) throw Error(usage);
      const std::string& format = call.args[++i];
      if (format != "text" && format != "json") throw Error("--format is text or json");
      json = format == "json";
    } else if (arg.rfind("--", 0) == 0) {
      throw Error(usage);
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) throw Error(usage);
  const PragmaCheck check = HookCheck(call.dll);
  LintResult result;
  for (const std::string& file : files) LintSource(file, ReadFile(file), check, result);
  if (json) {
    std::printf("%s\n", FormatJson(result).c_str());
  } else {
    for (const LintFinding& finding : result.findings) {
      std::printf("%s\n", FormatFinding(finding).c_str());
    }
    std::printf("%s\n", FormatSummary(result).c_str());
  }
  return result.findings.empty() ? kExitOk : kExitFindings;
}

}  // namespace plchook_host
