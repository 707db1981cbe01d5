// plchook-lint: the lint of plchook-host for machines without Windows or Wine. The DLL's own pragma
// check is built in, folding as the DLL folds under the ANSI code page given by --codepage.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "codepage.h"
#include "lint.h"
#include "lint_run.h"
#include "plchook_version.h"
#include "pragma/checker.h"
#include "report_writers.h"

namespace {

namespace lint = plchook::lint;
namespace codepages = plchook::codepages;

constexpr int kExitOk = 0, kExitErrors = 2;

const char kUsage[] =
    "usage: plchook-lint [--codepage N] [--format FORMAT] [--output FILE] [--nested-comments]\n"
    "                    [--extensions LIST] PATH...";

void Complain(const std::string& text) { std::fprintf(stderr, "plchook-lint: %s\n", text.c_str()); }

int UsageError(const std::string& why) {
  std::fprintf(stderr, "plchook-lint: %s\n%s (plchook-lint --help says more)\n", why.c_str(),
               kUsage);
  return kExitErrors;
}

class PosixFiles final : public lint::SourceFiles {
 public:
  bool IsDirectory(const std::string& path) override {
    struct stat s;
    return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
  }

  bool List(const std::string& folder, lint::FolderListing& listing, std::string& reason) override {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      std::error_code statError;
      const std::filesystem::file_type type = it->status(statError).type();
      if (type == std::filesystem::file_type::directory) {
        listing.folders.push_back(name);
      } else if (type == std::filesystem::file_type::regular ||
                 type == std::filesystem::file_type::not_found || statError) {
        listing.files.push_back(name);  // reading says what is wrong with it
      } else {
        listing.others.push_back(name);
      }
    }
    if (error) reason = error.message();
    return !error;
  }

  std::string FolderIdentity(const std::string& folder) override {
    struct stat s;
    if (::stat(folder.c_str(), &s) != 0) return {};
    return std::to_string(s.st_dev) + ":" + std::to_string(s.st_ino);
  }

  bool Read(const std::string& path, std::string& content, std::string& reason) override {
    if (path != "-" && IsDirectory(path)) {
      reason = "it is a directory";
      return false;
    }
    std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
      // Worded as plchook-host words it, so that both report the same.
      reason = errno == ENOENT ? "no such file" : std::strerror(errno);
      return false;
    }
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    if (failed) reason = std::strerror(errno);
    if (file != stdin) std::fclose(file);
    return !failed;
  }
};

bool WriteAll(const std::string& report, const std::string& output) {
  std::FILE* file = output.empty() ? stdout : std::fopen(output.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(report.data(), 1, report.size(), file) == report.size();
  const bool closed = file == stdout ? std::fflush(file) == 0 : std::fclose(file) == 0;
  return written && closed;
}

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
      "                     (default st,il,exp,iec; any case)\n"
      "  --version          the version of plchook-lint and its source commit\n\n"
      "exit status: 0 no findings, 1 findings, 2 a file could not be read or bad arguments\n\n"
      "examples:\n  plchook-lint examples/parameters.st\n"
      "  plchook-lint --format sarif --output lint.sarif src/\n"
      "  plchook-lint --codepage 932 --format=github src/\n",
      kUsage, formats.c_str());
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") return PrintHelp();
    if (arg == "--version") {
      std::printf("plchook-lint %s\n", PLCHOOK_VERSION_AND_COMMIT);
      return kExitOk;
    }
  }
  lint::LintArguments parsed;
  const std::string wrong = lint::ParseLintArguments(args, {"--codepage"}, parsed);
  if (!wrong.empty()) return UsageError(wrong);
  unsigned number = 1252;
  for (const auto& [name, value] : parsed.extra) {
    if (value != "1252" && value != "932") {
      return UsageError("--codepage is 1252 or 932, not '" + value + "'");
    }
    number = value == "932" ? 932u : 1252u;
  }
  const codepages::CodePage& codePage = *codepages::Find(number);

  lint::LintContext context;
  context.check = [&codePage](const char* text, int32_t* count, PragmaMessage* records) {
    return plchook::pragma::CheckPragmaFolded(text, count, records, codePage.fold);
  };
  context.toUtf8 = [&codePage](std::string_view text) { return codepages::ToUtf8(codePage, text); };
  context.scan.nestedComments = parsed.nestedComments;
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (codePage.fold.row[lead] == 0) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      context.scan.pairs[lead][trail] = codepages::Decode(codePage, pair, 2).length == 2;
    }
  }

  PosixFiles files;
  lint::LintResult result;
  lint::LintPaths(parsed, context, files, result, Complain);
  const lint::ToolInfo tool{"plchook-lint", PLCHOOK_VERSION, "", ""};
  if (!WriteAll(lint::WriteReport(parsed.format, result, context.toUtf8, tool), parsed.output)) {
    Complain("cannot write " +
             (parsed.output.empty() ? "the report" : lint::DisplayName(parsed.output)) + ": " +
             std::strerror(errno));
    return kExitErrors;
  }
  return lint::ExitStatus(result);
}
