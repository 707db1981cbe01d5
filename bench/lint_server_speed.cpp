// The language server's latency while typing, against the command line on the same bytes:
//   lint_server_speed PLCHOOK_LINT WORK [EDITS]
// opens a 10,000-line document with 1,000 pragmas in `PLCHOOK_LINT server`, sends EDITS
// (default 400) incremental changes of one pragma's value, each after the last one's
// diagnostics came, and times each from the change written to its diagnostics read (median,
// 99th percentile); in the same run the command line lints the same bytes from a file in WORK
// (`--jobs 1`, whole program runs, median of 41), and the bench parses a diagnostics message of
// the same size with the server's JSON library (its own cost). Then it opens 20 more copies of
// the document and prints the server's memory per open document. A benchmark, not a test: it
// fails only when the server or the command line does.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "message_reader.h"

extern char** environ;

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace server = plchook::lint_server;

constexpr int kLines = 10000;
constexpr int kPragmaEvery = 10;  // 1,000 pragmas
constexpr int kCopies = 20;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "lint_server_speed: %s\n", why.c_str());
  std::exit(1);
}

// Declarations with comments and a pragma every tenth line, one in four with a finding.
std::string Document() {
  std::string text;
  for (int i = 0; i < kLines; ++i) {
    text += "    station_" + std::to_string(i) + " : INT;";
    if (i % kPragmaEvery == 0) {
      const int pragma = i / kPragmaEvery;
      text += " {parameter list subindex=0 MIN=0 MAX=100 value=" +
              std::to_string(pragma % 4 == 0 ? 150 : 50) + "}";
    } else if (i % 3 == 0) {
      text += " (* the value of station " + std::to_string(i % 100) + " *)";
    }
    text += "\n";
  }
  return text;
}

class Child {
 public:
  explicit Child(const std::string& program) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) Fail("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("server"),
                               nullptr};
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      Fail("cannot start " + program);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }

  void Send(const json& message) {
    const std::string body = message.dump();
    const std::string bytes = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(to_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) Fail("the server took no more input");
      done += static_cast<std::size_t>(n);
    }
  }

  // The next message's body.
  std::string Next() {
    while (frames_.empty()) {
      char buffer[1 << 16];
      const ssize_t n = ::read(from_, buffer, sizeof buffer);
      if (n <= 0) Fail("the server ended");
      std::vector<server::Frame> got;
      reader_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), got);
      for (server::Frame& f : got) frames_.push_back(std::move(f.text));
    }
    std::string body = std::move(frames_.front());
    frames_.erase(frames_.begin());
    return body;
  }

  // The diagnostics of `uri` at `version`, passing over anything else.
  std::string Diagnostics(const std::string& uri, long version) {
    for (;;) {
      std::string body = Next();
      const json message = json::parse(body);
      if (message.value("method", "") == "textDocument/publishDiagnostics" &&
          message["params"]["uri"] == uri && message["params"].value("version", -1L) == version) {
        return body;
      }
    }
  }

  long ResidentKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
  }

  int Stop() {
    Send({{"jsonrpc", "2.0"}, {"id", 99}, {"method", "shutdown"}});
    while (json::parse(Next()).value("id", 0) != 99) {
    }
    Send({{"jsonrpc", "2.0"}, {"method", "exit"}});
    ::close(to_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  }

 private:
  pid_t pid_ = 0;
  int to_ = -1, from_ = -1;
  server::MessageReader reader_;
  std::vector<std::string> frames_;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const std::size_t at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

// One whole run of the command line on the file; its exit status is 1 (findings).
double CommandLineMs(const std::string& program, const std::string& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--jobs"),
                             const_cast<char*>("1"), const_cast<char*>(file.c_str()), nullptr};
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    Fail("cannot start " + program);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double ms = Ms(Clock::now() - start);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) Fail("the command line failed");
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Fail("usage: lint_server_speed PLCHOOK_LINT WORK [EDITS]");
  const std::string program = argv[1], work = argv[2];
  const int edits = argc > 3 ? std::atoi(argv[3]) : 400;
  const std::string text = Document();
  const std::string file = work + "/document.st";
  std::ofstream(file, std::ios::binary) << text;

  Child lsp(program);
  lsp.Send({{"jsonrpc", "2.0"},
            {"id", 1},
            {"method", "initialize"},
            {"params",
             {{"capabilities", {{"textDocument", {{"publishDiagnostics", json::object()}}}}}}}});
  lsp.Next();
  const std::string uri = "file://" + file;
  lsp.Send({{"jsonrpc", "2.0"},
            {"method", "textDocument/didOpen"},
            {"params",
             {{"textDocument",
               {{"uri", uri}, {"languageId", "iec-st"}, {"version", 1}, {"text", text}}}}}});
  std::string message = lsp.Diagnostics(uri, 1);

  // Each edit turns another pragma's value from 50 to 150 or back: findings come and go.
  std::vector<double> latency;
  for (int e = 0; e < edits; ++e) {
    const int pragma = 1 + (e * 7) % (kLines / kPragmaEvery - 1);
    const int line = pragma * kPragmaEvery;
    const std::size_t column =
        std::string("    station_" + std::to_string(line) +
                    " : INT; {parameter list subindex=0 MIN=0 MAX=100 value=")
            .size();
    // Each pragma is changed once: its value is still the one it was made with.
    const bool wide = pragma % 4 == 0;
    json change = {{"range",
                    {{"start", {{"line", line}, {"character", column}}},
                     {"end", {{"line", line}, {"character", column + (wide ? 3 : 2)}}}}},
                   {"text", wide ? "50" : "150"}};
    const Clock::time_point start = Clock::now();
    lsp.Send({{"jsonrpc", "2.0"},
              {"method", "textDocument/didChange"},
              {"params",
               {{"textDocument", {{"uri", uri}, {"version", e + 2}}},
                {"contentChanges", json::array({change})}}}});
    message = lsp.Diagnostics(uri, e + 2);
    latency.push_back(Ms(Clock::now() - start));
  }

  // The message's own cost: reading one of that size, as a client does.
  std::vector<double> parse;
  for (int i = 0; i < 41; ++i) {
    const Clock::time_point start = Clock::now();
    const json parsed = json::parse(message);
    parse.push_back(Ms(Clock::now() - start));
    if (parsed.is_null()) Fail("no message");
  }
  std::vector<double> command;
  for (int i = 0; i < 41; ++i) command.push_back(CommandLineMs(program, file));

  const long before = lsp.ResidentKiB();
  for (int copy = 0; copy < kCopies; ++copy) {
    const std::string other = uri + ".copy" + std::to_string(copy);
    lsp.Send({{"jsonrpc", "2.0"},
              {"method", "textDocument/didOpen"},
              {"params",
               {{"textDocument",
                 {{"uri", other}, {"languageId", "iec-st"}, {"version", 1}, {"text", text}}}}}});
    lsp.Diagnostics(other, 1);
  }
  const long after = lsp.ResidentKiB();
  if (lsp.Stop() != 0) Fail("the server did not end cleanly");

  const double medianCommand = Percentile(command, 0.5), medianParse = Percentile(parse, 0.5);
  const double median = Percentile(latency, 0.5), p99 = Percentile(latency, 0.99);
  std::printf("document: %d lines, %d pragmas, %zu bytes; diagnostics message %zu bytes\n", kLines,
              kLines / kPragmaEvery, text.size(), message.size());
  std::printf("didChange to diagnostics, %d edits: median %.2f ms, p99 %.2f ms\n", edits, median,
              p99);
  std::printf("command line on the same bytes (--jobs 1, whole run): median %.2f ms\n",
              medianCommand);
  std::printf("reading the diagnostics message: median %.2f ms\n", medianParse);
  std::printf("ratio to the command line plus the message: median %.2f, p99 %.2f\n",
              median / (medianCommand + medianParse), p99 / (medianCommand + medianParse));
  std::printf(
      "memory per open document: %.0f KiB, %.1f times its size\n",
      static_cast<double>(after - before) / kCopies,
      static_cast<double>(after - before) * 1024.0 / kCopies / static_cast<double>(text.size()));
  return 0;
}
