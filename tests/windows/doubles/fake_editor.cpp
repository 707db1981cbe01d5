// Stands in for the system's text editor as notepad.exe beside the test programs, where the
// platform's search for "notepad.exe" looks first. It does to the file named on its command line
// what PLCHOOK_FAKE_EDITOR says, a ';'-separated list of steps run in order:
//   record=PATH  write what it was started with to PATH (see below)
//   sleep=MS     wait MS milliseconds
//   write=HEX    replace the file's content with these bytes
//   delete       remove the file
//   exit=N       end with exit code N
// The record holds one "key=value" line each for the program file that runs, the command line,
// the current directory, the error mode, then "--" and the file's bytes as the editor found them.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/test_folder.h"

namespace {

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
  }
  return bytes;
}

std::string Record(const char* file) {
  char program[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, program, MAX_PATH);
  char directory[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, directory);
  const UINT errorMode = ::SetErrorMode(0);
  return "program=" + std::string(program) + "\ncommandline=" + std::string(::GetCommandLineA()) +
         "\ndirectory=" + directory + "\nerrormode=" + std::to_string(errorMode) + "\n--\n" +
         plchook_test::ReadWholeFile(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 100;
  const char* file = argv[1];
  for (const std::string& step :
       plchook_test::SplitSteps(plchook_test::ReadEnvironment("PLCHOOK_FAKE_EDITOR"))) {
    const std::size_t eq = step.find('=');
    const std::string verb = step.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : step.substr(eq + 1);
    if (verb == "record") {
      if (!plchook::WriteWholeFile(value, Record(file))) return 101;
    } else if (verb == "sleep") {
      ::Sleep(static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10)));
    } else if (verb == "write") {
      if (!plchook::WriteWholeFile(file, FromHex(value))) return 102;
    } else if (verb == "delete") {
      if (!::DeleteFileA(file)) return 103;
    } else if (verb == "exit") {
      return std::atoi(value.c_str());
    } else if (!verb.empty()) {
      std::fprintf(stderr, "fake editor: unknown step '%s'\n", step.c_str());
      return 104;
    }
  }
  return 0;
}
