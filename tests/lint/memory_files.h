// A file system in memory for the lint's runs: real paths, links and a current folder.
#ifndef PLCHOOK_TESTS_LINT_MEMORY_FILES_H
#define PLCHOOK_TESTS_LINT_MEMORY_FILES_H

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "baseline.h"
#include "lint_run.h"

namespace plchook::lint::memory {

// A file system in memory: real paths, and links that stand for another path.
class MemoryFiles final : public SourceFiles {
 public:
  // Keys here and in the sets and links below have no leading '/', the form Real gives; a key
  // stored as "/src/a.st" would not be found.
  std::map<std::string, std::string> sources;  // real path: text
  std::set<std::string> folders, pipes;
  std::map<std::string, std::string> links;  // link path: target path
  // The paths as they were asked for, in order and with repeats, not their real paths.
  std::vector<std::string> read;
  std::string current;  // the current folder, "" for the top; "/p" names p from anywhere

  bool IsDirectory(const std::string& path) override { return folders.count(Real(path)) != 0; }

  // Lists what lies directly in the folder, links under their own names. A folder that isn't there
  // gives an empty listing, not a failure.
  bool List(const std::string& folder, FolderListing& listing, std::string&) override {
    const std::string real = Real(folder);
    // For "src", "src/a.st" is inside; "src/lib/b.st" is not, for its second '/', nor is
    // "src2/a.st", which lacks the '/' after "src".
    const auto inside = [&](const std::string& path) {
      return path.size() > real.size() && path.compare(0, real.size() + 1, real + "/") == 0 &&
             path.find('/', real.size() + 1) == std::string::npos;
    };
    const auto add = [&](const std::string& path) {
      const std::string name = path.substr(real.size() + 1);
      const std::string target = Real("/" + path);  // a stored path is from the top
      (folders.count(target) ? listing.folders
       : pipes.count(target) ? listing.others
                             : listing.files)
          .push_back(name);
      // A link to a folder is in both lists, under the link's name.
      if (folders.count(target) != 0 && links.count(path) != 0)
        listing.linkedFolders.push_back(name);
    };
    for (const auto& [path, text] : sources) {
      if (inside(path)) add(path);
    }
    for (const std::set<std::string>* kind : {&folders, &pipes}) {
      for (const std::string& path : *kind) {
        if (inside(path)) add(path);
      }
    }
    for (const auto& [path, target] : links) {
      if (inside(path)) add(path);
    }
    return true;
  }

  // Two paths to one file through links give the same string. A pipe, or a path that names
  // nothing, gives an empty one.
  std::string Identity(const std::string& path) override {
    const std::string real = Real(path);
    return folders.count(real) != 0 || sources.count(real) != 0 ? real : std::string();
  }

  bool Read(const std::string& path, SourceText& content, std::string& reason) override {
    // Noted before the lookup, so a read that fails is on record too.
    read.push_back(path);
    const auto found = sources.find(Real(path));
    if (found == sources.end()) {
      reason = "no such file";
      return false;
    }
    content.Buffer() = found->second;
    return true;
  }

  bool Write(const std::string& path, std::string_view bytes, std::string&) override {
    sources[Real(path)] = std::string(bytes);
    return true;
  }

  // Asks only for the folder the file would go in; a path at the top has none to ask for.
  bool CanWrite(const std::string& path, std::string& reason) override {
    const std::string real = Real(path);
    const std::size_t slash = real.find_last_of('/');
    if (slash != std::string::npos && folders.count(real.substr(0, slash)) == 0) {
      reason = "no such folder";
      return false;
    }
    return true;
  }

  // As the real path of its folder gives it.
  std::string Absolute(const std::string& path) override {
    // Only the folder is resolved: a last name that is itself a link stays as written.
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "/a.st" leaves an empty folder, which Real would take as the current one; "/" keeps it at
    // the top.
    const std::string real = Real(slash == 0 ? "/" : folder);
    return "/" + real + (real.empty() ? "" : "/") + name;
  }

 private:
  std::string Real(std::string path) const {
    path = path.empty() || path[0] != '/' ? (current.empty() ? path : current + "/" + path)
                                          : path.substr(1);
    // ".." and "." as a file system takes them
    path = PathOfPlace(BaselinePlace("/" + path)).substr(1);
    // A target may lead through another link. With "b" to "a" and "a" to "src", "b/x.st" becomes
    // "a/x.st" in the first pass and "src/x.st" in the second. Links must not form a circle, or
    // this would not end.
    for (bool replaced = true; replaced;) {
      replaced = false;
      for (const auto& [link, target] : links) {
        // The '/' keeps a link "lib" from taking "lib2/x.st".
        if (path == link || path.compare(0, link.size() + 1, link + "/") == 0) {
          path = target + path.substr(link.size());
          replaced = true;
        }
      }
    }
    return path;
  }
};

}  // namespace plchook::lint::memory

#endif
