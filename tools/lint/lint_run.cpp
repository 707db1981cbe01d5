#include "lint_run.h"

#include <algorithm>
#include <iterator>
#include <set>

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

struct Walk {
  const std::vector<std::string>& extensions;
  SourceFiles& files;
  LintResult& result;
  void (*complain)(const std::string&);
  std::set<std::string> walked;  // folder identities
  std::vector<std::string> found;

  void Error(const std::string& file, const std::string& text) {
    complain(text);
    result.errors.push_back({file, text});
  }

  void Collect(const std::string& folder) {
    // A folder met again through a link has been walked: so a loop of links ends.
    if (const std::string id = files.FolderIdentity(folder);
        !id.empty() && !walked.insert(id).second) {
      return;
    }
    FolderListing listing;
    std::string reason;
    if (!files.List(folder, listing, reason)) {
      Error(folder, "cannot list " + DisplayName(folder) + ": " + reason);
      return;
    }
    const auto isSource = [&](const std::string& n) { return HasExtension(n, extensions); };
    std::vector<std::string> names;
    std::copy_if(listing.files.begin(), listing.files.end(), std::back_inserter(names), isSource);
    for (const std::string& name : listing.others) {
      if (isSource(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::sort(listing.folders.begin(), listing.folders.end());
    const std::set<std::string> others(listing.others.begin(), listing.others.end());
    for (const std::string& name : names) {
      const std::string path = Joined(folder, name);
      if (others.count(name) != 0) {
        Error(path, "cannot read " + DisplayName(path) + ": " + kNotRegularFile);
      } else {
        found.push_back(path);
      }
    }
    for (const std::string& name : listing.folders) Collect(Joined(folder, name));
  }
};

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
      const ReportFormat* format = FindFormat(value);
      if (format == nullptr) return "--format is " + FormatNames(false) + ", not '" + value + "'";
      parsed.format = *format;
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
      const std::string text = "cannot read " + DisplayName(file) + ": " + reason;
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
    const std::size_t errorsBefore = result.errors.size();
    Walk walk{args.extensions, files, result, complain, {}, {}};
    walk.Collect(path);
    if (walk.found.empty() && result.errors.size() == errorsBefore) {
      const std::string text =
          "no IEC source files (" + args.extensionList + ") in " + DisplayName(path);
      complain(text);
      result.errors.push_back({path, text});
    }
    const std::vector<std::string> found = std::move(walk.found);
    for (const std::string& file : found) lintOne(file);
  }
}

}  // namespace plchook::lint
