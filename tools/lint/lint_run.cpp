#include "lint_run.h"

#include <algorithm>

#include "options.h"

namespace plchook::lint {
namespace {

std::vector<std::string> SplitExtensions(const std::string& list) {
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

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasExtension(const std::string& name, const std::vector<std::string>& extensions) {
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string ext = name.substr(dot + 1);
  return std::any_of(extensions.begin(), extensions.end(), [&](const std::string& wanted) {
    return wanted.size() == ext.size() &&
           std::equal(ext.begin(), ext.end(), wanted.begin(),
                      [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
  });
}

std::string Joined(const std::string& folder, const std::string& name) {
  const bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
  return folder.empty() || separated ? folder + name : folder + "/" + name;
}

void Collect(const std::string& folder, const std::vector<std::string>& extensions,
             SourceFiles& files, std::vector<std::string>& found, LintResult& result,
             void (*complain)(const std::string&)) {
  std::vector<std::string> names, folders;
  std::string reason;
  if (!files.List(folder, names, folders, reason)) {
    const std::string text = "cannot list " + folder + ": " + reason;
    complain(text);
    result.errors.push_back({folder, text});
    return;
  }
  names.erase(std::remove_if(names.begin(), names.end(),
                             [&](const std::string& n) { return !HasExtension(n, extensions); }),
              names.end());
  std::sort(names.begin(), names.end());
  std::sort(folders.begin(), folders.end());
  for (const std::string& name : names) found.push_back(Joined(folder, name));
  for (const std::string& name : folders) {
    Collect(Joined(folder, name), extensions, files, found, result, complain);
  }
}

}  // namespace

std::string ParseLintArguments(const std::vector<std::string>& args,
                               const std::vector<std::string>& extraValued, LintArguments& parsed) {
  std::vector<std::string> valued = {"--format", "--output", "--extensions"};
  valued.insert(valued.end(), extraValued.begin(), extraValued.end());
  Options options;
  if (std::string wrong = ParseOptions(args, valued, {"--nested-comments"}, options);
      !wrong.empty()) {
    return wrong;
  }
  parsed.nestedComments = options.Has("--nested-comments");
  for (const auto& [name, value] : options.values) {
    if (name == "--format") {
      if (!ParseFormat(value, parsed.format)) {
        return "--format is text, json, sarif or github, not '" + value + "'";
      }
    } else if (name == "--output") {
      parsed.output = value;
    } else if (name == "--extensions") {
      parsed.extensionList = value;
      parsed.extensions = SplitExtensions(value);
      if (parsed.extensions.empty()) return "--extensions names no extension";
    } else {
      parsed.extra.emplace_back(name, value);
    }
  }
  parsed.paths = options.positional;
  if (parsed.paths.empty()) return "no file, folder or - given";
  return {};
}

void LintPaths(const LintArguments& args, const LintContext& context, SourceFiles& files,
               LintResult& result, void (*complain)(const std::string& reason)) {
  const auto lintOne = [&](const std::string& file) {
    std::string source, reason;
    if (!files.Read(file, source, reason)) {
      const std::string text = "cannot read " + file + ": " + reason;
      complain(text);
      result.errors.push_back({file, text});
      return;
    }
    const std::size_t errors = result.errors.size();
    LintSource(file == "-" ? "<stdin>" : file, source, context, result);
    for (std::size_t i = errors; i < result.errors.size(); ++i) complain(result.errors[i].reason);
  };
  for (const std::string& path : args.paths) {
    if (path == "-" || !files.IsDirectory(path)) {
      lintOne(path);
      continue;
    }
    std::vector<std::string> found;
    Collect(path, args.extensions, files, found, result, complain);
    if (found.empty()) {
      const std::string text = "no IEC source files (" + args.extensionList + ") in " + path;
      complain(text);
      result.errors.push_back({path, text});
    }
    for (const std::string& file : found) lintOne(file);
  }
}

}  // namespace plchook::lint
