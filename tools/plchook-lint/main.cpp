// plchook-lint: the lint of plchook-host for machines without Windows or Wine. The DLL's own pragma
// check is built in, folding as the DLL folds under the ANSI code page given by --codepage.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "codepage.h"
#include "lint.h"
#include "lint_run.h"
#include "mapped_source.h"
#include "plchook_version.h"
#include "pragma/checker.h"
#include "report_writers.h"
#include "server_command.h"

namespace {

namespace lint = plchook::lint;
namespace codepages = plchook::codepages;

constexpr int kExitOk = 0, kExitErrors = 2;

const char kUsage[] =
    "usage: plchook-lint [--codepage N] [--format FORMAT] [--output FILE] [--nested-comments]\n"
    "                    [--extensions LIST] [--jobs N] [--select RULES] [--ignore RULES]\n"
    "                    [--baseline FILE] [--write-baseline FILE] PATH...\n"
    "       plchook-lint --list-rules [--format FORMAT]\n"
    "       plchook-lint server   (a language server for editors, on standard input and output)";

void Complain(const std::string& text) { std::fprintf(stderr, "plchook-lint: %s\n", text.c_str()); }

int UsageError(const std::string& why) {
  std::fprintf(stderr, "plchook-lint: %s\n%s (plchook-lint --help says more)\n", why.c_str(),
               kUsage);
  return kExitErrors;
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

class PosixFiles final : public lint::SourceFiles {
 public:
  bool IsDirectory(const std::string& path) override {
    struct stat s;
    return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
  }

  bool List(const std::string& folder, lint::FolderListing& listing, std::string& reason) override {
    DIR* const dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
      reason = std::strerror(errno);
      return false;
    }
    // Each entry's kind as the folder gives it: a stat of its own only for a link (what it leads
    // to) or where the file system does not say. A stat an entry is most of a large folder's time.
    int error = 0;
    for (;;) {
      errno = 0;
      const dirent* const entry = ::readdir(dir);
      if (entry == nullptr) {
        error = errno;
        break;
      }
      const std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
      unsigned char type = entry->d_type;
      if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat s;
        if (::fstatat(::dirfd(dir), entry->d_name, &s, 0) != 0) {
          type = DT_REG;  // reading says what is wrong with it
        } else {
          type = S_ISDIR(s.st_mode) ? DT_DIR : S_ISREG(s.st_mode) ? DT_REG : DT_FIFO;
        }
      }
      (type == DT_DIR   ? listing.folders
       : type == DT_REG ? listing.files
                        : listing.others)
          .emplace_back(name);
    }
    ::closedir(dir);
    if (error != 0) reason = std::strerror(error);
    return error == 0;
  }

  std::string Identity(const std::string& path) override {
    struct stat s;
    if (::stat(path.c_str(), &s) != 0) return {};
    return std::to_string(s.st_dev) + ":" + std::to_string(s.st_ino);
  }

  bool Read(const std::string& path, lint::SourceText& content, std::string& reason) override {
    if (path == "-") return ReadStream(STDIN_FILENO, content.Buffer(), reason);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      // Worded as plchook-host words it, so that both report the same.
      reason = errno == ENOENT ? "no such file" : std::strerror(errno);
      return false;
    }
    struct stat s;
    bool ok = ::fstat(fd, &s) == 0;
    if (ok && S_ISDIR(s.st_mode)) {
      reason = "it is a directory";
      ok = false;
    } else if (!ok) {
      reason = std::strerror(errno);
    } else if (!S_ISREG(s.st_mode)) {
      // Named as a path of its own: a pipe, say, read as it comes.
      ok = ReadStream(fd, content.Buffer(), reason);
    } else {
      ok = ReadRegular(fd, static_cast<std::size_t>(s.st_size), content, reason);
    }
    ::close(fd);
    return ok;
  }

  // Through the real path of its folder, so that a folder reached by a link, or named from a
  // current folder that is one, is one place.
  std::string Absolute(const std::string& path) override {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto found = realFolders_.find(folder);
    if (found == realFolders_.end()) {
      std::string real;
      if (char* resolved = ::realpath(folder.c_str(), nullptr)) {
        real = resolved;
        std::free(resolved);
      } else if (folder[0] == '/') {
        real = folder;  // not there: as named
      } else {
        std::error_code error;
        real = std::filesystem::current_path(error).string() + "/" + folder;
      }
      found = realFolders_.emplace(folder, real).first;
    }
    return found->second + "/" + name;
  }

  bool Write(const std::string& path, std::string_view bytes, std::string& reason) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = fd >= 0 && WriteAll(fd, bytes);
    if (!ok) reason = std::strerror(errno);
    if (fd >= 0 && ::close(fd) != 0 && ok) {
      reason = std::strerror(errno);
      ok = false;
    }
    return ok;
  }

 private:
  std::map<std::string, std::string> realFolders_;  // as named: real path

  // Large files are mapped, whole and at once; small ones read into the worker's buffer, which
  // costs less than a mapping and its unmapping.
  static bool ReadRegular(int fd, std::size_t size, lint::SourceText& content,
                          std::string& reason) {
    constexpr std::size_t kMapFrom = 1 << 20;
    if (size >= kMapFrom && lint::MapSource(fd, size, content)) return true;
    char* room = content.Room(size + 1);
    std::size_t got = 0;
    // A byte more than its size is asked for: a regular file's read that gives less than asked
    // is at its end, so most files take one read.
    while (got <= size) {
      const ssize_t n = ::read(fd, room + got, size + 1 - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        reason = std::strerror(errno);
        return false;
      }
      got += static_cast<std::size_t>(n);
      if (n == 0 || got <= size) break;  // at its end, shorter than it was or not
    }
    if (got <= size) {
      content.Fill(got);
      return true;
    }
    // Grown since it was measured: the rest as it comes.
    std::string whole(room, got);
    std::string& buffer = content.Buffer();
    buffer.swap(whole);
    return ReadStream(fd, buffer, reason);
  }

  static bool ReadStream(int fd, std::string& content, std::string& reason) {
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        reason = std::strerror(errno);
        return false;
      }
      if (n == 0) return true;
      content.append(buffer, static_cast<std::size_t>(n));
    }
  }
};

int PrintHelp() {
  const std::string formats = lint::FormatNames(true);
  std::printf(
      "%s\n\n"
      "Checks every pragma {...} of IEC 61131-3 sources with the pragma check of plchook.dll,\n"
      "built in: the same findings and exit status as 'plchook-host lint', without Windows or\n"
      "Wine. Sources are bytes of an ANSI code page; letters are folded as the DLL folds them\n"
      "under that code page, and reports carry the characters the bytes stand for.\n\n"
      "PATH is a file, a folder (its IEC source files, recursively) or - for standard input.\n"
      "  --codepage N       the ANSI code page of the sources: 1252 (default) or 932\n"
      "  --format FORMAT    %s\n"
      "  --output FILE      write the report to FILE instead of standard output\n"
      "  --nested-comments  block comments nest, each kind within itself\n"
      "  --extensions LIST  the extensions a folder is searched for, comma-separated\n"
      "                     (default %s; any case)\n"
      "  --jobs N           threads: files, and the stretches of a large one, linted at once\n"
      "                     (default: one a processor); the report is the same for every N\n"
      "%s"
      "  --version          the version of plchook-lint and its source commit\n\n"
      "exit status: 0 no new findings, 1 new findings, 2 a file could not be read, a baseline\n"
      "that cannot be read or is none, or bad arguments\n\n"
      "examples:\n  plchook-lint examples/parameters.st\n"
      "  plchook-lint --format sarif --output lint.sarif src/\n"
      "  plchook-lint --codepage 932 --format=github src/\n"
      "  plchook-lint --write-baseline lint-baseline.json src/\n"
      "  plchook-lint --baseline lint-baseline.json --ignore value-syntax src/\n",
      kUsage, formats.c_str(), lint::DefaultExtensionList().c_str(), lint::kLintOptionsHelp);
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  lint::InstallMappedSourceHandler();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "server")
    return RunServerCommand(argv[0], {args.begin() + 1, args.end()});
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") return PrintHelp();
    if (arg == "--version") {
      std::printf("plchook-lint %s\n", PLCHOOK_VERSION_AND_COMMIT);
      return kExitOk;
    }
  }
  lint::LintArguments parsed;
  const std::string wrong = lint::ParseLintArguments(args, {"--codepage", "--jobs"}, parsed);
  if (!wrong.empty()) return UsageError(wrong);
  unsigned number = 1252;
  parsed.jobs = std::max(1u, std::thread::hardware_concurrency());
  for (const auto& [name, value] : parsed.extra) {
    if (name == "--jobs") {
      char* end = nullptr;
      const unsigned long jobs = std::strtoul(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || value[0] == '-' || jobs == 0 || jobs > 1024) {
        return UsageError("--jobs is a number from 1 to 1024, not '" + value + "'");
      }
      parsed.jobs = static_cast<unsigned>(jobs);
    } else if (value != "1252" && value != "932") {
      return UsageError("--codepage is 1252 or 932, not '" + value + "'");
    } else {
      number = value == "932" ? 932u : 1252u;
    }
  }
  const codepages::CodePage& codePage = *codepages::Find(number);

  lint::LintContext context;
  context.check = [&codePage](const char* text, int32_t* count, PragmaMessage* records) {
    return plchook::pragma::CheckPragmaFolded(text, count, records, codePage.fold);
  };
  context.toUtf8 = [&codePage](std::string_view text) { return codepages::ToUtf8(codePage, text); };
  context.scan.nestedComments = parsed.nestedComments;
  const codepages::Encoder encoder(codePage);
  parsed.codePage = {number,
                     [&encoder](char32_t c, std::string& out) { return encoder.Append(c, out); }};
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (codePage.fold.row[lead] == 0) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      context.scan.pairs[lead][trail] = codepages::Decode(codePage, pair, 2).length == 2;
    }
  }

  // The report file is made when its first piece is written: after the walk has listed the
  // sources, so that it is never one of them.
  const lint::ToolInfo tool{"plchook-lint", PLCHOOK_VERSION, "", ""};
  PosixFiles files;
  if (parsed.listRules) {
    std::string reason;
    const std::string list = parsed.format.rules(tool);
    if (parsed.output.empty() ? WriteAll(STDOUT_FILENO, list)
                              : files.Write(parsed.output, list, reason)) {
      return kExitOk;
    }
    Complain("cannot write " + lint::DisplayName(parsed.output) + ": " + reason);
    return kExitErrors;
  }
  int out = parsed.output.empty() ? STDOUT_FILENO : -1;
  int writeError = 0;
  lint::ReportOut report([&](std::string_view piece) {
    if (out < 0) {
      out = ::open(parsed.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    if (out < 0 || !WriteAll(out, piece)) {
      writeError = errno;
      return false;
    }
    return true;
  });
  const std::unique_ptr<lint::ReportWriter> writer =
      parsed.format.make(report, context.toUtf8, tool);
  const lint::LintTotals totals = lint::LintPaths(parsed, context, files, *writer, Complain);
  if (totals.refused) return kExitErrors;
  writer->Finish(totals);
  bool written = report.Flush();
  if (written && out < 0) {  // an empty report: the file is made all the same
    out = ::open(parsed.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    written = out >= 0;
    if (!written) writeError = errno;
  }
  if (out >= 0 && out != STDOUT_FILENO && ::close(out) != 0 && written) {
    writeError = errno;
    written = false;
  }
  if (!written) {
    Complain("cannot write " +
             (parsed.output.empty() ? "the report" : lint::DisplayName(parsed.output)) + ": " +
             std::strerror(writeError));
    return kExitErrors;
  }
  return lint::ExitStatus(totals);
}
