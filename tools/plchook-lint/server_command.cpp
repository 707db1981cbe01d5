// `plchook-lint server`: the language server on standard input and output, the same on Linux and
// Windows but for how the streams are read and where the program is.
#include "platform.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "file_uri.h"
#include "plchook_version.h"
#include "server.h"

namespace {

namespace server = plchook::lint_server;

void Complain(const std::string& text) {
  std::fprintf(stderr, "plchook-lint server: %s\n", text.c_str());
}

#ifdef _WIN32
// The C runtime's descriptors, in binary mode: a pipe's bytes as they come, none rewritten.
long ReadInput(char* buffer, std::size_t size) {
  return _read(0, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
long WriteOutput(const char* bytes, std::size_t size) {
  return _write(1, bytes, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
std::filesystem::path Program() {
  wchar_t path[32768];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, 32768);
  return length == 0 || length == 32768 ? std::filesystem::path() : std::filesystem::path(path);
}
#else
long ReadInput(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}
long WriteOutput(const char* bytes, std::size_t size) {
  for (;;) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}
std::filesystem::path Program() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self;
}
#endif

bool WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const long n = WriteOutput(bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& why) {
  std::error_code error;
  const std::filesystem::path file = std::filesystem::u8path(path);
  if (!std::filesystem::is_regular_file(file, error)) {
    why = std::filesystem::exists(file, error) ? "not a regular file" : "no such file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad() || !in.is_open()) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

// The rules' documentation as installed beside the program: share/doc/plchook-lint on Linux,
// docs/ beside it in a folder of its own.
std::string InstalledDocumentation() {
  const std::filesystem::path self = Program();
  if (self.empty()) return {};
  std::error_code error;
  for (const std::filesystem::path& docs :
       {self.parent_path().parent_path() / "share" / "doc" / "plchook-lint" / "lint.md",
        self.parent_path() / "docs" / "lint.md"}) {
    if (std::filesystem::exists(docs, error)) {
      return server::UriOfPath(std::filesystem::absolute(docs, error).generic_u8string());
    }
  }
  return {};
}

}  // namespace

namespace plchook::lint_program {

int RunServer(const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fprintf(stderr,
                 "plchook-lint: server takes no arguments, not '%s'; its settings come from the "
                 "editor\n",
                 args.front().c_str());
    return 2;
  }
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#else
  // A client gone is the end of the input, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  server::ServerHost host;
  host.write = WriteAll;
  host.readFile = ReadWholeFile;
  host.files = &Files();
  host.documentation = InstalledDocumentation();
  host.version = PLCHOOK_VERSION;
  return server::RunServer(ReadInput, std::move(host), Complain);
}

}  // namespace plchook::lint_program
