#ifndef PLCHOOK_LINT_SERVER_SERVER_H
#define PLCHOOK_LINT_SERVER_SERVER_H

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace plchook::lint {
class SourceFiles;
}  // namespace plchook::lint

namespace plchook::lint_server {

// What the server needs of the program it runs in.
struct ServerHost {
  // Writes bytes to the client, whole; false when they could not be written.
  std::function<bool(std::string_view)> write;
  // A file's whole bytes by path; false when it cannot be read, with why.
  std::function<bool(const std::string& path, std::string& bytes, std::string& why)> readFile;
  // The system's files, through which the workspace's plchook-lint.toml is read as the command
  // line reads it; none: no configuration file is read.
  lint::SourceFiles* files = nullptr;
  // Where the rules are documented (a URI), unless the client's settings say otherwise.
  std::string documentation;
  std::string version;
};

// A language server for the lint: JSON-RPC messages with Content-Length headers in, answers
// and diagnostics out. Each Feed handles every message it completes, then publishes the
// diagnostics of the documents they changed, once each.
class Server {
 public:
  explicit Server(ServerHost host);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  void Feed(std::string_view bytes);
  // Whether an exit notification came: the program ends with ExitStatus().
  bool Ended() const;
  // The input closed: what the program ends with. 0 after shutdown; 1 without it, and when the
  // input closed inside a message (told on `complain`, one line).
  int InputClosed(const std::function<void(const std::string&)>& complain);
  int ExitStatus() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Reads the client from `read` (bytes into a buffer, 0 at the end, below 0 on an error) until
// the exit notification or the end of the input; returns the program's exit status.
int RunServer(const std::function<long(char*, std::size_t)>& read, ServerHost host,
              const std::function<void(const std::string&)>& complain);

}  // namespace plchook::lint_server

#endif
