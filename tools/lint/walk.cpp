#include "walk.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "ascii_case.h"
#include "baseline.h"
#include "exclude_patterns.h"
#include "report_escapes.h"

namespace plchook::lint {
bool IsSourceName(const std::string& name, const std::vector<std::string>& extensions) {
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string ext = name.substr(dot + 1);
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](const std::string& wanted) { return SameLetters(ext, wanted); });
}

namespace {

// Where a folder really is: as the platform resolves it, else as its Absolute resolves a file's
// folder.
std::string PlaceOf(SourceFiles& files, const std::string& folder) {
  const std::string real = files.RealFolder(folder);
  if (!real.empty()) return BaselinePlace(real);
  return FolderOfPlace(BaselinePlace(files.Absolute(JoinPath(folder, "x"))));
}

// One folder given, walked down.
class FolderWalk {
 public:
  FolderWalk(const std::vector<std::string>& extensions, const ExcludePatterns& excluded,
             const std::vector<std::string>* roots, SourceFiles& files,
             std::vector<SourceEntry>& entries, std::vector<std::string>* notFollowed)
      : extensions_(extensions),
        excluded_(excluded),
        roots_(roots),
        files_(files),
        entries_(entries),
        notFollowed_(notFollowed) {}

  // Adds the sources of `folder` and of the folders in it; `relative` is its path from the folder
  // given, which --exclude matches ("" for that one).
  void Walk(const std::string& folder, const std::string& relative = {}) {
    FolderListing listing;
    std::string reason;
    const bool listed = files_.List(folder, listing, reason);
    // A folder met again through a link has been walked: so a loop of links ends. Its identity
    // comes with its listing where that tells it, which spares a look up of each folder's path.
    const std::string id =
        listed && !listing.identity.empty() ? listing.identity : files_.Identity(folder);
    if (!id.empty() && !walked_.insert(id).second) return;
    if (!listed) {
      entries_.emplace_back(folder, "cannot list " + DisplayName(folder) + ": " + reason);
      return;
    }
    const auto inside = [&](const std::string& name) {
      return relative.empty() ? name : relative + "/" + name;
    };
    const auto excluded = [&](const std::string& name, bool isFolder) {
      return !excluded_.Empty() && excluded_.Excludes(inside(name), isFolder);
    };
    const auto isSource = [&](const std::string& n) {
      return IsSourceName(n, extensions_) && !excluded(n, false);
    };
    std::vector<std::string> names;
    std::copy_if(listing.files.begin(), listing.files.end(), std::back_inserter(names), isSource);
    for (const std::string& name : listing.others) {
      if (isSource(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::sort(listing.folders.begin(), listing.folders.end());
    const std::set<std::string> others(listing.others.begin(), listing.others.end());
    for (const std::string& name : names) {
      const std::string path = JoinPath(folder, name);
      if (others.count(name) != 0) {
        entries_.emplace_back(path, "cannot read " + DisplayName(path) + ": " + kNotRegularFile);
      } else {
        entries_.emplace_back(path).walked = true;
      }
    }
    std::sort(listing.unknown.begin(), listing.unknown.end());
    for (const auto& [name, why] : listing.unknown) {
      if (excluded(name, false) && excluded(name, true)) continue;
      const std::string path = JoinPath(folder, name);
      entries_.emplace_back(path, "cannot tell what " + DisplayName(path) + " is: " + why);
    }
    const std::set<std::string> linked(listing.linkedFolders.begin(), listing.linkedFolders.end());
    for (const std::string& name : listing.folders) {
      if (excluded(name, true)) continue;
      const std::string path = JoinPath(folder, name);
      if (roots_ != nullptr && linked.count(name) != 0 && !LeadsInside(path)) {
        if (notFollowed_ != nullptr) notFollowed_->push_back(path);
        continue;
      }
      Walk(path, inside(name));
    }
  }

 private:
  const std::vector<std::string>& extensions_;
  const ExcludePatterns& excluded_;
  const std::vector<std::string>* roots_;  // the folders given, as places; null: follow all
  SourceFiles& files_;
  std::vector<SourceEntry>& entries_;
  std::vector<std::string>* notFollowed_;
  std::set<std::string> walked_;  // folder identities

  bool LeadsInside(const std::string& link) const {
    const std::string place = PlaceOf(files_, link);
    return std::any_of(roots_->begin(), roots_->end(), [&](const std::string& root) {
      return place == root || IsInsidePlace(root, place);
    });
  }
};

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
  const bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
  return folder.empty() || separated ? folder + name : folder + "/" + name;
}

std::vector<SourceEntry> ListSources(const LintArguments& args, SourceFiles& files,
                                     std::vector<std::string>* notFollowed) {
  std::vector<SourceEntry> entries;
  const ExcludePatterns excluded(args.excludes);
  std::vector<std::string> roots;
  if (!args.followLinks) {
    for (const std::string& path : args.paths) {
      if (path != "-" && files.IsDirectory(path)) roots.push_back(PlaceOf(files, path));
    }
  }
  for (const std::string& path : args.paths) {
    if (path == "-" || !files.IsDirectory(path)) {
      entries.emplace_back(path);
      continue;
    }
    const std::size_t before = entries.size();
    FolderWalk(args.extensions, excluded, args.followLinks ? nullptr : &roots, files, entries,
               notFollowed)
        .Walk(path);
    if (entries.size() == before) {
      entries.emplace_back(
          path, "no IEC source files (" + args.extensionList + ") in " + DisplayName(path));
    }
  }
  return entries;
}

}  // namespace plchook::lint
