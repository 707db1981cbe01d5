#include "server_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "file_uri.h"
#include "plchook_version.h"
#include "server.h"

namespace {

namespace server = plchook::lint_server;

void Complain(const std::string& text) {
  std::fprintf(stderr, "plchook-lint server: %s\n", text.c_str());
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReadFile(const std::string& path, std::string& bytes, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = errno == ENOENT ? "no such file" : std::strerror(errno);
    return false;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) why = std::strerror(errno);
    if (n <= 0) {
      ::close(fd);
      return n == 0;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// The rules' documentation as installed beside the program (share/doc/plchook-lint).
std::string InstalledDocumentation(const char* program) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = std::filesystem::absolute(program, error);
  if (error) return {};
  const std::filesystem::path docs =
      self.parent_path().parent_path() / "share" / "doc" / "plchook-lint" / "lint.md";
  return std::filesystem::exists(docs, error) ? server::UriOfPath(docs.string()) : std::string();
}

}  // namespace

int RunServerCommand(const char* program, const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fprintf(stderr,
                 "plchook-lint: server takes no arguments, not '%s'; its settings come from the "
                 "editor\n",
                 args.front().c_str());
    return 2;
  }
  // A client gone is the end of the input, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  server::ServerHost host;
  host.write = [](std::string_view bytes) { return WriteAll(STDOUT_FILENO, bytes); };
  host.readFile = ReadFile;
  host.documentation = InstalledDocumentation(program);
  host.version = PLCHOOK_VERSION;
  return server::RunServer(
      [](char* buffer, std::size_t size) -> long {
        for (;;) {
          const ssize_t n = ::read(STDIN_FILENO, buffer, size);
          if (n < 0 && errno == EINTR) continue;
          return static_cast<long>(n);
        }
      },
      std::move(host), Complain);
}
