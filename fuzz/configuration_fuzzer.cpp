// Arbitrary bytes as plchook-lint.toml, read as a program reads it before its command line: the
// reading ends with the settings or with one line that names the file and, for what is in it, the
// line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "configuration.h"
#include "lint_options.h"
#include "source_files.h"

namespace {

namespace lint = plchook::lint;

// The file alone, in the current folder of a file system without links.
class OneFile final : public lint::SourceFiles {
 public:
  explicit OneFile(std::string_view bytes) : bytes_(bytes) {}
  bool IsDirectory(const std::string& path) override { return path == "/" || path == "/repo"; }
  bool List(const std::string&, lint::FolderListing&, std::string&) override { return true; }
  std::string Identity(const std::string& path) override {
    return path == "/repo/plchook-lint.toml" || IsDirectory(path) ? path : std::string();
  }
  bool Read(const std::string& path, lint::SourceText& content, std::string& reason) override {
    if (path != "plchook-lint.toml") {
      reason = "no such file";
      return false;
    }
    content.Buffer().assign(bytes_);
    return true;
  }
  bool Write(const std::string&, std::string_view, std::string& reason) override {
    reason = "read only";
    return false;
  }
  bool CanWrite(const std::string&, std::string& reason) override {
    reason = "read only";
    return false;
  }
  std::string Absolute(const std::string& path) override {
    return path.empty() || path[0] != '/' ? "/repo/" + path : path;
  }

 private:
  std::string_view bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OneFile files(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<lint::LintOption> options = lint::LintOptions();
  options.push_back(lint::CodePageOption());
  lint::LintArguments parsed;
  std::string used;
  const std::string wrong = lint::ReadConfiguration({"x.st"}, options, files, parsed, &used);
  if (used != "plchook-lint.toml") std::abort();
  if (!wrong.empty() &&
      (wrong.find('\n') != std::string::npos || wrong.rfind("plchook-lint.toml:", 0) != 0)) {
    std::abort();
  }
  return 0;
}
